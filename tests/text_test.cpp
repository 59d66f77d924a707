/*
 * Tests the text code in the order it is used: UTF-8 decoding with replacement, font loading and
 * its error messages, layout (advances, kerning, anchors, turns), filling paths into a
 * blue-green-red raster, and writing the same paths as SVG and PDF. The last group lays out one
 * figure, draws it into a view's raster, and writes it as SVG and PDF. It then has rsvg-convert
 * and pdftoppm render those files to PNG and compares their greys with the raster's. DefaultFont
 * caches one font load for all tests. TempFolder gives each test a folder of its own, and
 * RenderedFormsTest builds the raster in SetUp before each test writes and renders its file.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "text/font.h"
#include "text/text_layout.h"
#include "text/text_raster.h"
#include "text/text_vector.h"
#include "text/utf8.h"
#include "view/draw3d.h"

namespace axo {
namespace {

namespace fs = std::filesystem;

// Accented text used by several tests; shaping it must give 30 glyphs, one per code point
// including the two spaces.
const char kCzech[] = "Nepřípustný argument logaritmu";

// The default font, read once for all tests; a test without it fails with the reason.
const Font& DefaultFont() {
  // The static is set on the first call only, so later calls reuse the same Font; a failed load is
  // kept as well, and every later call throws the same error.
  static const FontLoad load = SharedFont();
  // googletest catches the exception and reports the test as failed with this message, instead of
  // stopping the whole program.
  if (load.Loaded == nullptr) throw std::runtime_error(load.Error);
  return *load.Loaded;
}

// A folder of this process's own, removed at the end of each test.
class TempFolder : public testing::Test {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterised test's name holds a '/', which would otherwise make the path a nested
    // folder.
    std::replace(name.begin(), name.end(), '/', '_');  // a parameterised test's number
    dir_ = test::UniqueTempPath(name);
    // Removes anything left by an earlier run that had the same process id, so each test starts
    // from an empty folder.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // Runs even when the test failed, so no folder is left behind in the temporary directory.
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// ---------------------------------------------------------------- UTF-8

struct Utf8Case {
  // Used both as the test's name by the name generator and as what a failure prints.
  const char* name;
  std::string bytes;
  std::u32string shown;
};
// Lets googletest print a failing case by its name rather than by its raw bytes.
std::ostream& operator<<(std::ostream& os, const Utf8Case& c) {
  return os << c.name;
}

class ShownCodePointsTest : public testing::TestWithParam<Utf8Case> {};

TEST_P(ShownCodePointsTest, DecodesOrReplaces) {
  const std::u32string shown = ShownCodePoints(GetParam().bytes);
  EXPECT_EQ(shown, GetParam().shown);
  // What is shown is valid UTF-8 and reads back as itself.
  EXPECT_EQ(ShownCodePoints(EncodeUtf8(shown)), shown);
}

// Short name so that each expected list can spell one replacement per rejected piece.
constexpr char32_t R = kReplacementCharacter;

// A cut-short but valid start counts as one replacement ("\xE2\x82" gives one R), while each byte
// of an overlong form, a surrogate or a value above U+10FFFF is replaced on its own. Control
// characters, including newline, DEL, NUL and the two-byte C1 control, become R, and a tab becomes
// a space. The explicit length 4 keeps the embedded NUL in the string.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShownCodePointsTest,
    testing::Values(Utf8Case{"Ascii", "x = 1", U"x = 1"}, Utf8Case{"Czech", "řůŽ", U"\u0159\u016F\u017D"},
                    Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
                    Utf8Case{"Largest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
                    Utf8Case{"CutShort", "\xE2\x82", {R}}, Utf8Case{"CutThenMore", "\xE2\x82x", {R, U'x'}},
                    Utf8Case{"LoneContinuation", "a\x80z", {U'a', R, U'z'}},
                    Utf8Case{"NeverValid", "\xFF\xFE", {R, R}}, Utf8Case{"Overlong", "\xC0\xAF", {R, R}},
                    Utf8Case{"OverlongThree", "\xE0\x80\xAF", {R, R, R}},
                    Utf8Case{"Surrogate", "\xED\xA0\x80", {R, R, R}},
                    Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", {R, R, R, R}},
                    Utf8Case{"TabIsASpace", "a\tb", U"a b"},
                    Utf8Case{"Controls", std::string("\x01\n\x7F\0", 4) + "\xC2\x85", {R, R, R, R, R}},
                    Utf8Case{"Noncharacter", "\xEF\xBF\xBF", {R}}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- fonts

TEST(FontTest, DefaultFontIsDejaVuSansAndReadOnce) {
  // The default path must be the one found, and asking with no path or with that path must share
  // one loaded Font.
  EXPECT_EQ(FindDefaultFont(), kDefaultFontPath);
  const FontLoad first = SharedFont(), second = SharedFont(kDefaultFontPath);
  ASSERT_NE(first.Loaded, nullptr) << first.Error;
  EXPECT_EQ(first.Loaded, second.Loaded);
  const FontMetrics& m = first.Loaded->Metrics();
  // Other tests divide by 2048 to turn font units into pixels, which relies on this value.
  EXPECT_EQ(m.UnitsPerEm, 2048);
  EXPECT_GT(m.Ascender, m.CapHeight);
  EXPECT_GT(m.CapHeight, 0);
  EXPECT_LT(m.Descender, 0);
  // The kerning test depends on the font having kerning data.
  EXPECT_TRUE(first.Loaded->HasKerning());
}

struct BadFontCase {
  const char* name;
  // Writes the file at the path (or nothing, for a file that is not there).
  void (*make)(const fs::path& path);
  const char* error;  // after "PATH: "
};
std::ostream& operator<<(std::ostream& os, const BadFontCase& c) {
  return os << c.name;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  // The temporary stream is flushed and closed at the end of the statement, before the file is
  // read back.
  std::ofstream(path, std::ios::binary) << bytes;
}
// The default font cut after `fraction` of its bytes.
void WriteCutFont(const fs::path& path, double fraction) {
  const std::string font = test::ReadAll(kDefaultFontPath);
  // The byte count is truncated toward zero: a fraction of 0.5 of a 1000-byte file keeps the first
  // 500 bytes.
  WriteBytes(path, font.substr(0, static_cast<size_t>(font.size() * fraction)));
}

// Combines the per-test folder with a parameter, so each bad-font case writes into its own folder.
class BadFontTest : public TempFolder, public testing::WithParamInterface<BadFontCase> {};

TEST_P(BadFontTest, TellsWhatIsWrongWithTheFile) {
  const fs::path path = dir_ / "font.ttf";
  GetParam().make(path);
  const FontLoad load = LoadFont(path.string());
  EXPECT_EQ(load.Loaded, nullptr);
  // Each message is the path, then ": ", then the case's own text.
  EXPECT_EQ(load.Error, path.string() + ": " + GetParam().error);
  // A failed load through the shared cache must report the same text as a direct load.
  EXPECT_EQ(SharedFont(path.string()).Error, load.Error);
}

// Missing writes nothing and Folder makes a directory at the path. The cut cases keep growing
// shares of the real font, from a few bytes up to half of it.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFontTest,
    testing::Values(
        BadFontCase{"Missing", [](const fs::path&) {}, "cannot read the font: No such file or directory"},
        BadFontCase{"Folder", [](const fs::path& p) { fs::create_directory(p); },
                    "cannot read the font: it is a folder"},
        BadFontCase{"Empty", [](const fs::path& p) { WriteBytes(p, ""); }, "not a font file: it is empty"},
        BadFontCase{"TextRenamed", [](const fs::path& p) { WriteBytes(p, "x = cos(r)\ny = sin(r)\n"); },
                    "not a TrueType or OpenType font"},
        BadFontCase{"HeaderOnly", [](const fs::path& p) { WriteCutFont(p, 0.00002); },
                    "the font file is damaged or cut short"},
        BadFontCase{"CutInTheTables", [](const fs::path& p) { WriteCutFont(p, 0.001); },
                    "the font file is damaged or cut short"},
        BadFontCase{"CutInHalf", [](const fs::path& p) { WriteCutFont(p, 0.5); },
                    "the font file is damaged or cut short"}),
    [](const testing::TestParamInfo<BadFontCase>& info) { return std::string(info.param.name); });

// A font that lost its last tables still draws what it has, the same as the whole font.
TEST_F(TempFolder, CutFontThatStillReadsDrawsLikeTheWhole) {
  // At 95 percent the font must still load, and laying out kCzech with it must give exactly the
  // same points as the whole font.
  WriteCutFont(dir_ / "cut.ttf", 0.95);
  const FontLoad cut = LoadFont((dir_ / "cut.ttf").string());
  ASSERT_NE(cut.Loaded, nullptr) << cut.Error;
  const LaidOutText a = LayOutText(*cut.Loaded, kCzech, {}, {0, 20});
  const LaidOutText b = LayOutText(DefaultFont(), kCzech, {}, {0, 20});
  EXPECT_EQ(a.Path.Points, b.Path.Points);
}

// ---------------------------------------------------------------- layout

double AdvanceOf(const std::string& text, double size = 100) {
  // The default of 100 pixels makes a difference of one pixel in an advance a small, easily
  // checked share.
  return MeasureText(DefaultFont(), text, size).Advance;
}

TEST(LayoutTest, KerningPullsAVTogether) {
  const double a = AdvanceOf("A"), v = AdvanceOf("V"), av = AdvanceOf("AV");
  // "HH" having exactly twice the advance of "H" shows no kerning applies between that pair.
  EXPECT_LT(av, a + v - 1);  // more than a pixel at 100 pixels
  EXPECT_DOUBLE_EQ(AdvanceOf("HH"), 2 * AdvanceOf("H"));
  // Advances grow with the size in proportion.
  EXPECT_DOUBLE_EQ(AdvanceOf("AV", 50), av / 2);
}

TEST(LayoutTest, MeasuresInkAndLines) {
  // Extents are measured upward from the baseline, so ink below it has a negative InkBottom.
  const TextExtent e = MeasureText(DefaultFont(), "Hxg", 20);
  EXPECT_TRUE(e.HasInk);
  EXPECT_GE(e.InkLeft, 0);
  EXPECT_LE(e.InkRight, e.Advance);
  EXPECT_LT(e.InkBottom, 0);                        // the g goes below the baseline
  // At 20 pixels this is 20 × 1493 / 2048 ≈ 14.58.
  EXPECT_NEAR(e.InkTop, 20 * 1493.0 / 2048, 0.01);  // the H is as tall as capitals are
  EXPECT_GT(e.Ascent, e.InkTop);
  EXPECT_GT(e.Descent, 0);
  const TextExtent space = MeasureText(DefaultFont(), " ", 20);
  // A space has no ink but still moves the pen forward.
  EXPECT_FALSE(space.HasInk);
  EXPECT_GT(space.Advance, 0);
}

TEST(LayoutTest, PointsAtAResolution) {
  // Pixels are points × resolution / 72: 12 × 96 / 72 = 16, and at 72 the two are the same.
  EXPECT_DOUBLE_EQ(PointsToPixels(12, 96), 16);
  EXPECT_DOUBLE_EQ(PointsToPixels(10, 72), 10);
}

struct AnchorCase {
  HorizontalAnchor horizontal;
  VerticalAnchor vertical;
  double alongAdvance;  // the anchor's place along the advance, 0 to 1
  // A positive lift puts the baseline below the anchor on the picture, since picture y grows
  // downward.
  double lift;          // its height above the baseline in font units
};

class AnchorTest : public testing::TestWithParam<AnchorCase> {};

// The ink box, measured from the start of the baseline, lies where the anchor asks.
TEST_P(AnchorTest, PutsTheAnchorWhereAsked) {
  const AnchorCase& c = GetParam();
  const double size = 20;
  const TextExtent e = MeasureText(DefaultFont(), "-1.5", size);
  const LaidOutText t = LayOutText(DefaultFont(), "-1.5", {size, c.horizontal, c.vertical, 0}, {100, 50});
  // For Right with Top at size 20, the baseline lands at 50 + 1901 × 20 / 2048 ≈ 68.56.
  const double startX = 100 - c.alongAdvance * e.Advance, baselineY = 50 + c.lift * size / 2048;
  EXPECT_NEAR(t.BoundsMin.X, startX + e.InkLeft, 1e-9);
  EXPECT_NEAR(t.BoundsMax.X, startX + e.InkRight, 1e-9);
  // The picture's y runs downward while the extents run upward, so each ink edge is the baseline
  // minus its height.
  EXPECT_NEAR(t.BoundsMax.Y, baselineY - e.InkBottom, 1e-9);
  EXPECT_NEAR(t.BoundsMin.Y, baselineY - e.InkTop, 1e-9);
}

// Middle lifts the text by half the capital height, and Bottom lowers the baseline to a point 483
// font units above the anchor.
INSTANTIATE_TEST_SUITE_P(
    Anchors, AnchorTest,
    testing::Values(AnchorCase{HorizontalAnchor::Left, VerticalAnchor::Baseline, 0, 0},
                    AnchorCase{HorizontalAnchor::Centre, VerticalAnchor::Middle, 0.5, 1493 / 2.0},
                    AnchorCase{HorizontalAnchor::Right, VerticalAnchor::Top, 1, 1901},
                    AnchorCase{HorizontalAnchor::Left, VerticalAnchor::Bottom, 0, -483}));

TEST(LayoutTest, TurnsAboutTheAnchor) {
  // Fields in order: size in pixels, horizontal anchor, vertical anchor, angle in degrees.
  const TextStyle flat{20, HorizontalAnchor::Centre, VerticalAnchor::Middle, 0};
  TextStyle up = flat;
  up.AngleDegrees = 90;
  const PathPoint anchor{100, 50};
  const LaidOutText a = LayOutText(DefaultFont(), "z axis", flat, anchor);
  const LaidOutText b = LayOutText(DefaultFont(), "z axis", up, anchor);
  ASSERT_EQ(a.Path.Points.size(), b.Path.Points.size());
  // A quarter turn counter-clockwise on the picture: right becomes up, exactly.
  for (size_t k = 0; k < a.Path.Points.size(); ++k) {
    const PathPoint p = a.Path.Points[k], q = b.Path.Points[k];
    // Exact equality: a point 10 right of the anchor must land at exactly (anchor.X, anchor.Y -
    // 10), which is 10 above it on the picture.
    EXPECT_EQ(q.X - anchor.X, p.Y - anchor.Y);
    EXPECT_EQ(q.Y - anchor.Y, -(p.X - anchor.X));
  }
  // Whole turns change nothing; a turn of 30 degrees is the same as one of 390 or -330.
  for (const double same : {360.0, -720.0}) {
    up.AngleDegrees = same;
    // Turns that differ by whole turns must give identical points, not merely close ones.
    EXPECT_EQ(LayOutText(DefaultFont(), "z axis", up, anchor).Path.Points, a.Path.Points);
  }
  up.AngleDegrees = 30;
  const LaidOutText c = LayOutText(DefaultFont(), "z axis", up, anchor);
  for (const double same : {390.0, -330.0}) {
    up.AngleDegrees = same;
    EXPECT_EQ(LayOutText(DefaultFont(), "z axis", up, anchor).Path.Points, c.Path.Points);
  }
  // Turned by 30 degrees, the ink box's bottom edge climbs by half its length.
  const PathPoint left = c.InkCorners[0], right = c.InkCorners[1];
  // The right end sits higher on the picture, so left.Y - right.Y is the rise, which must equal
  // the run times tan 30° ≈ 0.577; a run of 100 pixels rises about 57.7.
  EXPECT_NEAR(left.Y - right.Y, (right.X - left.X) * std::tan(M_PI / 6), 1e-9);
}

TEST(LayoutTest, CzechTextHasAGlyphForEveryLetter) {
  std::vector<ShapedGlyph> missing, czech;
  // Shaping this code point gives the glyph the font uses for a missing character, which every
  // Czech glyph must differ from.
  DefaultFont().Shape(U"\U0010FFFD", missing);
  DefaultFont().Shape(ShownCodePoints(kCzech), czech);
  ASSERT_EQ(czech.size(), 30u);
  for (const ShapedGlyph& g : czech) EXPECT_NE(g.Glyph, missing[0].Glyph);
  const LaidOutText t = LayOutText(DefaultFont(), kCzech, {}, {0, 0});
  // Valid input is kept unchanged in Text.
  EXPECT_EQ(t.Text, kCzech);
}

TEST(LayoutTest, InvalidBytesShowTheReplacementGlyph) {
  // The literal is split so that the b is not read as part of the \xFF hex escape.
  const LaidOutText bad = LayOutText(DefaultFont(),
                                     "a\xFF"
                                     "b",
                                     {}, {0, 0});
  const LaidOutText shown = LayOutText(DefaultFont(),
                                       "a\xEF\xBF\xBD"
                                       "b",
                                       {}, {0, 0});
  // The invalid byte is stored as the encoded replacement character.
  EXPECT_EQ(bad.Text,
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(bad.Path.Points, shown.Path.Points);
  // Having more points than "ab" shows that a glyph was really drawn for the replacement.
  EXPECT_GT(bad.Path.Points.size(), LayOutText(DefaultFont(), "ab", {}, {0, 0}).Path.Points.size());
}

TEST(LayoutTest, UnusableSizeOrPlaceGivesEmptyText) {
  // Zero, negative, too large and NaN sizes, and an infinite angle, must each give no path and no
  // ink, while keeping the text itself.
  for (const TextStyle style : {TextStyle{0}, TextStyle{-5}, TextStyle{kMaxTextPixels * 2}, TextStyle{NAN},
                                TextStyle{12, HorizontalAnchor::Left, VerticalAnchor::Baseline, INFINITY}}) {
    const LaidOutText t = LayOutText(DefaultFont(), "x", style, {10, 10});
    EXPECT_TRUE(t.Path.Verbs.empty());
    EXPECT_FALSE(t.HasInk);
    EXPECT_EQ(t.Text, "x");
  }
  // A NaN anchor gives no path either.
  EXPECT_TRUE(LayOutText(DefaultFont(), "x", {}, {NAN, 0}).Path.Verbs.empty());
}

// ---------------------------------------------------------------- raster

// A small white raster of blue, green, red bytes with guard bytes around it and padded rows.
class SmallRaster {
 public:
  // Each row holds 18 pixel bytes and 2 bytes of padding, and 16 guard bytes of 0xAB sit before
  // and after the rows: 112 bytes in all.
  static constexpr int32_t kWidth = 6, kHeight = 4, kStride = 20, kGuard = 16;
  SmallRaster() : bytes_(kGuard * 2 + kStride * kHeight, 0xAB) {
    for (int32_t y = 0; y < kHeight; ++y) std::fill_n(&bytes_[kGuard + y * kStride], 3 * kWidth, 255);
  }
  RasterTarget Target() { return {&bytes_[kGuard], kWidth, kHeight, kStride}; }
  // Reads the blue byte of the pixel, which equals its grey when black is filled over white.
  int Grey(int32_t x, int32_t y) const { return bytes_[kGuard + y * kStride + 3 * x]; }
  // Every byte outside the pixels is as it was.
  bool GuardsIntact() const {
    for (size_t k = 0; k < bytes_.size(); ++k) {
      // For example, byte 34 is (34 - 16) % 20 = 18 into row 0, which is the first padding byte,
      // so it must still be 0xAB.
      const bool pixel = k >= kGuard && k < kGuard + kStride * kHeight && (k - kGuard) % kStride < 3 * kWidth;
      if (!pixel && bytes_[k] != 0xAB) return false;
    }
    return true;
  }
  std::vector<std::vector<int>> Greys() const {
    std::vector<std::vector<int>> rows(kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) rows[y].push_back(Grey(x, y));
    return rows;
  }

 private:
  std::vector<uint8_t> bytes_;
};

TextPath Polygon(std::vector<PathPoint> corners) {
  TextPath path;
  path.Verbs.push_back(PathVerb::Move);
  // A Move takes the first corner and a Line takes each other corner; Close uses no point.
  path.Verbs.insert(path.Verbs.end(), corners.size() - 1, PathVerb::Line);
  path.Verbs.push_back(PathVerb::Close);
  path.Points = std::move(corners);
  return path;
}
TextPath Rectangle(double x0, double y0, double x1, double y1, bool clockwise = true) {
  // With picture y growing down, going right and then down is clockwise; the other order runs the
  // opposite way, as a hole needs.
  return clockwise ? Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
                   : Polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}
TextPath Joined(TextPath a, const TextPath& b) {
  // Appends b's contours after a's, which were taken by value so the caller's path is untouched.
  a.Verbs.insert(a.Verbs.end(), b.Verbs.begin(), b.Verbs.end());
  a.Points.insert(a.Points.end(), b.Points.begin(), b.Points.end());
  return a;
}

struct FillCase {
  const char* name;
  TextPath path;
  std::vector<std::vector<int>> greys;  // black over white: 255 less the coverage in 255ths
};
std::ostream& operator<<(std::ostream& os, const FillCase& c) {
  return os << c.name;
}

class FillTest : public testing::TestWithParam<FillCase> {};

TEST_P(FillTest, CoversEachPixelByItsArea) {
  SmallRaster raster;
  // Fills black over white, so each grey is 255 less the covered area times 255.
  FillPath(raster.Target(), GetParam().path, 0, 0, 0);
  EXPECT_EQ(raster.Greys(), GetParam().greys);
  EXPECT_TRUE(raster.GuardsIntact());
}

// Coverage 3/8 leaves 159, 1/2 leaves 127, 1/4 leaves 191, 1/8 leaves 223.
const std::vector<std::vector<int>> kFractionalRectangle = {{255, 255, 255, 255, 255, 255},
                                                            {255, 159, 127, 159, 255, 255},
                                                            {255, 159, 127, 159, 255, 255},
                                                            {255, 255, 255, 255, 255, 255}};

// For FractionalRectangle, pixel (1, 1) is covered over 0.75 of its width and 0.5 of its height,
// 3/8 in all, giving 255 - 95.6 ≈ 159. Both contour directions must fill alike. Overlap and Hole
// follow the non-zero rule, where a reversed inner rectangle cancels the winding. FarAway and
// NotANumber must leave all four rows of six white.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FillTest,
    testing::Values(
        FillCase{"FractionalRectangle", Rectangle(1.25, 1.5, 3.75, 2.5), kFractionalRectangle},
        FillCase{"EitherDirection", Rectangle(1.25, 1.5, 3.75, 2.5, false), kFractionalRectangle},
        // The part left of the raster still covers the pixels right of it.
        FillCase{"FromFarLeft",
                 Rectangle(-1e6, 0, 1.5, 1),
                 {{0, 127, 255, 255, 255, 255},
                  {255, 255, 255, 255, 255, 255},
                  {255, 255, 255, 255, 255, 255},
                  {255, 255, 255, 255, 255, 255}}},
        FillCase{"BeyondEveryEdge",
                 Rectangle(4.5, -3, 9, 3.5),
                 {{255, 255, 255, 255, 127, 0},
                  {255, 255, 255, 255, 127, 0},
                  {255, 255, 255, 255, 127, 0},
                  {255, 255, 255, 255, 191, 127}}},
        // A diagonal through pixel corners halves the pixels it crosses.
        FillCase{"Triangle",
                 Polygon({{0, 0}, {4, 0}, {0, 4}}),
                 {{0, 0, 0, 127, 255, 255},
                  {0, 0, 127, 255, 255, 255},
                  {0, 127, 255, 255, 255, 255},
                  {127, 255, 255, 255, 255, 255}}},
        // A steep edge within one pixel: an eighth of pixel (1, 0) and three eighths of (2, 0)...
        FillCase{"Slanted",
                 Polygon({{1, 0}, {3, 0}, {3, 1}, {2, 1}}),
                 {{255, 127, 0, 255, 255, 255},
                  {255, 255, 255, 255, 255, 255},
                  {255, 255, 255, 255, 255, 255},
                  {255, 255, 255, 255, 255, 255}}},
        // Non-zero: overlapping contours of one direction fill once; one drawn the other way is a hole.
        FillCase{"Overlap",
                 Joined(Rectangle(0, 0, 3, 2), Rectangle(1, 1, 4, 3)),
                 {{0, 0, 0, 255, 255, 255},
                  {0, 0, 0, 0, 255, 255},
                  {255, 0, 0, 0, 255, 255},
                  {255, 255, 255, 255, 255, 255}}},
        FillCase{"Hole",
                 Joined(Rectangle(0, 0, 5, 4), Rectangle(1, 1, 4, 3, false)),
                 {{0, 0, 0, 0, 0, 255},
                  {0, 255, 255, 255, 0, 255},
                  {0, 255, 255, 255, 0, 255},
                  {0, 0, 0, 0, 0, 255}}},
        FillCase{"FarAway", Rectangle(1e300, 1e300, 2e300, 2e300), {4, std::vector<int>(6, 255)}},
        FillCase{"NotANumber", Rectangle(NAN, 0, 3, 3), {4, std::vector<int>(6, 255)}}),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

// A curve wholly left of the raster is not followed closely there, yet every pixel comes out as
// in a raster reaching far enough left to follow it.
TEST(FillTest, CurveLeftOfTheRasterCoversTheSame) {
  // Builds a contour whose quadratic reaches 90 pixels left of the shift, while its straight parts
  // stay near the raster.
  const auto path = [](double shift) {
    TextPath p;
    p.Verbs = {PathVerb::Move, PathVerb::Line, PathVerb::Line,
               PathVerb::Quad, PathVerb::Line, PathVerb::Close};
    p.Points = {{shift + 5, 0.3}, {shift - 2, 0.3}, {shift - 2, 0.9},
                {shift - 90, 2},  {shift - 2, 3.7}, {shift + 3.5, 3.2}};
    return p;
  };
  SmallRaster near;
  FillPath(near.Target(), path(0), 0, 0, 0);
  // A 200-pixel raster with no row padding, where a shift of 150 puts the whole curve inside.
  std::vector<uint8_t> wide(3 * 200 * SmallRaster::kHeight, 255);
  FillPath({wide.data(), 200, SmallRaster::kHeight, 3 * 200}, path(150), 0, 0, 0);
  for (int32_t y = 0; y < SmallRaster::kHeight; ++y)
    for (int32_t x = 0; x < SmallRaster::kWidth; ++x)
      EXPECT_NEAR(near.Grey(x, y), wide[3 * (y * 200 + 150 + x)], 1) << x << ", " << y;
  // Shows that the part left of the raster really adds ink here, so the comparison is not white
  // against white.
  EXPECT_LT(near.Grey(0, 1), 255);
}

TEST(FillTest, BlendsTheColourOverWhatIsThere) {
  SmallRaster raster;
  const RasterTarget target = raster.Target();
  // FillPath takes red, green, blue, while the bytes are stored blue, green, red.
  FillPath(target, Rectangle(0, 0, 1, 0.5), 0, 0, 255);       // half: blue over white
  FillPath(target, Rectangle(1, 0, 2, 1), 10, 200, 30);       // whole: the colour itself
  FillPath(target, Rectangle(1, 0, 2, 0.25), 255, 255, 255);  // a quarter of white over that
  const uint8_t* row = target.Bits;                           // blue, green, red
  // The second pixel: 30 + 0.25 × 225 ≈ 86 blue, 200 + 0.25 × 55 ≈ 214 green, 10 + 0.25 × 245 ≈ 71
  // red.
  EXPECT_EQ(std::vector<int>(row, row + 6), (std::vector<int>{255, 127, 127, 86, 214, 71}));
}

TEST(FillTest, TextLandsInTheRasterOfAView) {
  TDraw3D view;
  view.InitImage(61, 20);  // rows padded to a multiple of four bytes
  view.ClearImage(255, 255, 255);
  // Size 16 with its baseline at y = 16, starting 2 pixels from the left.
  FillText(RasterOf(view), LayOutText(DefaultFont(), "0.5", {16}, {2, 16}), 0, 0, 0);
  EXPECT_GT(test::InkedPixels(view), 40);
  // The top-left byte stays white.
  EXPECT_EQ(view.ScanLine(0)[0], 255);
}

// ---------------------------------------------------------------- vector forms

LaidOutText Handmade(std::string text, TextPath path) {
  // Sets Text and Path directly, so the writers can be checked on exact hand-picked paths.
  LaidOutText t;
  t.Text = std::move(text);
  t.Path = std::move(path);
  return t;
}

TEST(VectorTextTest, SvgGroupNamesItsText) {
  TextPath path = Rectangle(1.25, -0.5, 3, 1000.125);
  // A Quad and a Cubic go before the Close and take 2 and 3 of the appended points.
  path.Verbs.insert(path.Verbs.end() - 1, {PathVerb::Quad, PathVerb::Cubic});
  path.Points.insert(path.Points.end(), {{0.001, -0.004}, {2, 2}, {1, 1}, {2, 2}, {3.5, 3.456}});
  std::string svg;
  AppendSvgText(svg, Handmade("a<b & \"c\"", path), 0x12, 0xAB, 0);
  // Text is escaped in both the label and the title. Numbers keep at most two decimals with
  // trailing zeros dropped, so -0.004 is written as 0, and the colour is lowercase hex.
  EXPECT_EQ(svg,
            "<g aria-label=\"a&lt;b &amp; &quot;c&quot;\" fill=\"#12ab00\" stroke=\"none\">"
            "<title>a&lt;b &amp; &quot;c&quot;</title>"
            "<path d=\"M1.25 -0.5L3 -0.5L3 1000.12L1.25 1000.12Q0 0 2 2C1 1 2 2 3.5 3.46Z\"/></g>\n");
  svg.clear();
  AppendSvgText(svg, Handmade(" ", {}), 0, 0, 0);
  // An empty path still gives a group with its title but no path element.
  EXPECT_EQ(svg, "<g aria-label=\" \" fill=\"#000000\" stroke=\"none\"><title> </title></g>\n");
}

TEST(VectorTextTest, PdfPathWithQuadraticsAsCubics) {
  TextPath path;
  path.Verbs = {PathVerb::Move, PathVerb::Quad,  PathVerb::Line, PathVerb::Close,
                PathVerb::Move, PathVerb::Cubic, PathVerb::Close};
  path.Points = {{0, 0}, {3, 6}, {6, 0}, {3, -1}, {10, 10}, {11, 11}, {12, 12}, {13, 10}};
  std::string pdf;
  AppendPdfText(pdf, Handmade("x", path), 255, 128, 0);
  // The quadratic's cubic controls lie two thirds of the way toward its control point: (0,0) + 2/3
  // × (3,6) = (2,4), and (6,0) + 2/3 × (-3,6) = (4,4). 128/255 is written as 0.502.
  EXPECT_EQ(pdf, "q 1 0.502 0 rg\n0 0 m\n2 4 4 4 6 0 c\n3 -1 l\nh\n10 10 m\n11 11 12 12 13 10 c\nh\nf Q\n");
  pdf.clear();
  AppendPdfText(pdf, Handmade(" ", {}), 0, 0, 0);
  // Unlike SVG, a text with no path writes nothing at all.
  EXPECT_EQ(pdf, "");
}

// ---------------------------------------------------------------- the three forms agree

struct Placed {
  std::string text;
  TextStyle style;
  PathPoint anchor;
};

struct Figure {
  int32_t width = 320, height = 120;
  std::vector<LaidOutText> texts;
};

Figure MakeFigure() {
  Figure f;
  // Covers sizes from 7 to 20 pixels, several anchors, and angles of 0, 30 and 90 degrees.
  const std::vector<Placed> placed = {
      {kCzech, {20}, {8, 28}},
      {"0.5  -1.5  1e-06  2000000", {12, HorizontalAnchor::Left, VerticalAnchor::Middle, 0}, {8, 50}},
      {"AVATAR Wolf", {16, HorizontalAnchor::Centre, VerticalAnchor::Baseline, 30}, {220, 95}},
      {"z axis", {14, HorizontalAnchor::Centre, VerticalAnchor::Top, 90}, {12, 110}},
      {"tiny ř 7px", {7}, {40, 110}}};
  for (const Placed& p : placed) f.texts.push_back(LayOutText(DefaultFont(), p.text, p.style, p.anchor));
  return f;
}

std::string SvgDocument(const Figure& f) {
  const std::string w = std::to_string(f.width), h = std::to_string(f.height);
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w +
      "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n<rect width=\"" + w + "\" height=\"" +
      h + "\" fill=\"#ffffff\"/>\n";
  for (const LaidOutText& t : f.texts) AppendSvgText(svg, t, 0, 0, 0);
  return svg + "</svg>\n";
}

std::string PdfDocument(const Figure& f) {
  const std::string w = std::to_string(f.width), h = std::to_string(f.height);
  // PDF's y runs upward; this matrix flips it and moves the origin to the top, so the picture
  // coordinates of the paths can be used unchanged.
  std::string page = "1 0 0 -1 0 " + h + " cm\n1 1 1 rg 0 0 " + w + " " + h + " re f\n";
  for (const LaidOutText& t : f.texts) AppendPdfText(page, t, 0, 0, 0);
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(page.size()) + " >>\nstream\n" + page + "endstream"};
  std::string pdf = "%PDF-1.4\n";
  // Entry 0 is the free head of the cross-reference table; 5 counts it and the four objects.
  std::string table = "xref\n0 5\n0000000000 65535 f \n";
  for (size_t k = 0; k < objects.size(); ++k) {
    char entry[24];
    // Records each object's byte offset before the object is appended; every entry is 20
    // characters, which the 24-byte buffer holds with its terminating zero.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
    table += entry;
    pdf += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
  }
  // The table starts where the last object ends, and startxref must give that offset.
  const size_t start = pdf.size();
  return pdf + table + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(start) +
         "\n%%EOF\n";
}

// The grey of each pixel of a PNG file (its green channel); empty when it cannot be read.
std::vector<int> PngGreys(const fs::path& path, int32_t width, int32_t height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Asks libpng for three bytes per pixel, so index 1 of each triple is green.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A file of the wrong size gives an empty result, which the size check in ExpectSameAsRaster
  // reports.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) || image.width != uint32_t(width) ||
      image.height != uint32_t(height)) {
    png_image_free(&image);
    return {};
  }
  std::vector<int> greys;
  for (size_t k = 1; k < rgb.size(); k += 3) greys.push_back(rgb[k]);
  return greys;
}

bool HaveTool(const char* name) {
  // The shell's command -v exits with 0 only when it finds the program.
  return std::system(("command -v " + std::string(name) + " > /dev/null 2>&1").c_str()) == 0;
}

class RenderedFormsTest : public TempFolder {
 protected:
  void SetUp() override {
    // Calls the base first so dir_ exists before the test writes into it.
    TempFolder::SetUp();
    TDraw3D view;
    view.InitImage(figure_.width, figure_.height);
    view.ClearImage(255, 255, 255);
    for (const LaidOutText& t : figure_.texts) FillText(RasterOf(view), t, 0, 0, 0);
    // Keeps the green byte of each pixel row by row, the same order PngGreys uses.
    for (int32_t y = 0; y < figure_.height; ++y)
      for (int32_t x = 0; x < figure_.width; ++x) raster_.push_back(view.ScanLine(y)[3 * x + 1]);
  }

  // Each antialiasing darkens an edge pixel in its own measure (poppler's more than the
  // area), so pixels may differ by a few dozen levels, but hardly any by more: a text moved
  // by a third of a pixel already makes hundreds do. The ink adds up to about the same.
  void ExpectSameAsRaster(const std::vector<int>& other) {
    ASSERT_EQ(other.size(), raster_.size()) << "the rendered file could not be read";
    // solid counts dark raster pixels, and far counts pixels that differ by more than 96 levels.
    size_t solid = 0, far = 0;
    double ink = 0, otherInk = 0;
    for (size_t k = 0; k < raster_.size(); ++k) {
      solid += raster_[k] < 128;
      far += std::abs(raster_[k] - other[k]) > 96;
      ink += 255 - raster_[k];
      otherInk += 255 - other[k];
    }
    EXPECT_GT(solid, 1000u);
    // At most one in fifty of the solid count may differ that much; with 1500 solid pixels that is
    // 30.
    EXPECT_LE(far, solid / 50) << far << " of " << solid << " pixels differ by more than 96";
    // The total ink of the rendered file must be within 10 percent of the raster's.
    EXPECT_NEAR(otherInk / ink, 1.0, 0.1);
  }

  // Set when the fixture is built, before SetUp draws it into the raster.
  Figure figure_ = MakeFigure();
  std::vector<int> raster_;
};

TEST_F(RenderedFormsTest, SvgDrawnByRsvgMatchesTheRaster) {
  // Skips instead of failing on machines without the renderer.
  if (!HaveTool("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed (Debian librsvg2-bin)";
  std::ofstream(dir_ / "t.svg", std::ios::binary) << SvgDocument(figure_);
  // Paths are quoted for the shell in case the temporary folder's path holds spaces.
  const std::string command =
      "rsvg-convert -o \"" + (dir_ / "t.png").string() + "\" \"" + (dir_ / "t.svg").string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  ExpectSameAsRaster(PngGreys(dir_ / "t.png", figure_.width, figure_.height));
}

TEST_F(RenderedFormsTest, PdfDrawnByPopplerMatchesTheRaster) {
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed (Debian poppler-utils)";
  std::ofstream(dir_ / "t.pdf", std::ios::binary) << PdfDocument(figure_);
  // At 72 dots per inch one PDF unit is one pixel, so the PNG has the figure's size; -singlefile
  // names it t.png without a page number.
  const std::string command = "pdftoppm -r 72 -png -singlefile \"" + (dir_ / "t.pdf").string() + "\" \"" +
                              (dir_ / "t").string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  ExpectSameAsRaster(PngGreys(dir_ / "t.png", figure_.width, figure_.height));
}

}  // namespace
}  // namespace axo
