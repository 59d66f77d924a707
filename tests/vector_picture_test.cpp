/*
 * Checks the vector export path against the raster one. PolylineCollector turns drawn pieces into
 * the polylines of a VectorPicture. The fixture feeds the same pieces to TDraw3D::DrawLine2D and
 * to a collector, so the SVG and PDF files can be compared pixel by pixel with the raster. ReadPdf
 * parses a written PDF through its startxref and cross-reference table to check the file's
 * structure, page size and byte-for-byte repeatability. The last test checks, in both formats, the
 * order in which a figure frame's parts are written relative to fills and lines.
 */
#include "export/vector_picture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "text/font.h"
#include "text/text_layout.h"
#include "view/draw3d.h"

namespace axo {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;

// Two colours, so a change of colour between pieces can be seen starting a new polyline.
constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255};

// One drawn segment from A to B; Joined says the piece continues the one before it, and false
// always starts a new polyline.
struct Piece {
  TPixelPoint A, B;
  Rgb Color;
  bool Joined;
};

// ---------------------------------------------------------------- collecting polylines

struct CollectCase {
  const char* name;
  std::vector<Piece> pieces;
  std::vector<std::vector<std::pair<int, int>>> expected;  // the points of each polyline
};
std::ostream& operator<<(std::ostream& os, const CollectCase& c) {
  return os << c.name;
}

class CollectTest : public testing::TestWithParam<CollectCase> {};

// Pieces go to the collector in order, and each resulting polyline is flattened to integer pairs
// so the whole picture compares with one EXPECT_EQ.
TEST_P(CollectTest, GathersPiecesIntoPolylines) {
  VectorPicture picture;
  PolylineCollector collect(picture);
  for (const Piece& p : GetParam().pieces) collect.Piece(p.A, p.B, p.Color, p.Joined);
  std::vector<std::vector<std::pair<int, int>>> got;
  for (const VectorPolyline& line : picture.Lines) {
    got.emplace_back();
    for (const TPixelPoint& p : line.Points) got.back().emplace_back(p.X, p.Y);
  }
  EXPECT_EQ(got, GetParam().expected);
}

// Joined collinear pieces in the same direction keep only the outer ends, while a turn or a
// reversal keeps the corner. A piece that starts one pixel past the previous end, as (3,0) then
// (4,0), still merges. A zero-length piece joined to a point adds nothing, and a lone pixel
// becomes a one-point polyline.
INSTANTIATE_TEST_SUITE_P(
    Pieces, CollectTest,
    testing::Values(
        CollectCase{
            "StraightOnMerges",
            {{{0, 0}, {2, 1}, kRed, false}, {{2, 1}, {4, 2}, kRed, true}, {{4, 2}, {6, 3}, kRed, true}},
            {{{0, 0}, {6, 3}}}},
        CollectCase{"TurnAddsAPoint",
                    {{{0, 0}, {5, 0}, kRed, false}, {{5, 0}, {5, 4}, kRed, true}},
                    {{{0, 0}, {5, 0}, {5, 4}}}},
        CollectCase{"TurningBackIsNoMerge",
                    {{{0, 0}, {5, 0}, kRed, false}, {{5, 0}, {2, 0}, kRed, true}},
                    {{{0, 0}, {5, 0}, {2, 0}}}},
        CollectCase{"GapStartsAnew",
                    {{{0, 0}, {5, 0}, kRed, false}, {{5, 0}, {9, 0}, kRed, false}},
                    {{{0, 0}, {5, 0}}, {{5, 0}, {9, 0}}}},
        CollectCase{"ColourChangeStartsAnew",
                    {{{0, 0}, {5, 0}, kRed, false}, {{5, 0}, {9, 0}, kBlue, true}},
                    {{{0, 0}, {5, 0}}, {{5, 0}, {9, 0}}}},
        CollectCase{"JoinedAtTheNextPixel",
                    {{{0, 0}, {3, 0}, kRed, false}, {{4, 0}, {7, 0}, kRed, true}},
                    {{{0, 0}, {7, 0}}}},
        CollectCase{
            "SinglePixels",
            {{{3, 3}, {3, 3}, kRed, false}, {{3, 3}, {3, 3}, kRed, true}, {{8, 1}, {8, 1}, kRed, false}},
            {{{3, 3}}, {{8, 1}}}}),
    [](const testing::TestParamInfo<CollectCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- files

// A small drawing made twice: into a raster by the line drawing, and into polylines by the
// same pieces. The written files must draw the raster's pixels.
class VectorFileTest : public testing::Test {
 protected:
  // 40 x 30 also appears in the expected SVG viewBox and PDF MediaBox below.
  static constexpr int32_t kW = 40, kH = 30;

  // The directory is named after the test and emptied first, so files left by an earlier run
  // cannot satisfy a check. The picture's background equals the raster's clear colour, which is
  // what Drawn compares against.
  VectorFileTest() : draw_(std::make_unique<TDraw3D>()) {
    dir_ = fs::temp_directory_path() /
           ("axosurf_vector_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    picture_.Width = kW;
    picture_.Height = kH;
    picture_.Background = {250, 250, 240};
    draw_->InitImage(kW, kH);
    draw_->ClearImage(250, 250, 240);
    PolylineCollector collect(picture_);
    // A zigzag, a lone pixel and a blue line crossing the first, each piece drawn whole.
    const std::vector<Piece> pieces{{{2, 2}, {20, 9}, kRed, false},    {{20, 9}, {35, 3}, kRed, true},
                                    {{35, 3}, {35, 25}, kRed, true},   {{35, 25}, {3, 27}, kRed, true},
                                    {{10, 20}, {10, 20}, kRed, false}, {{5, 15}, {30, 15}, kBlue, false},
                                    {{30, 15}, {30, 5}, kBlue, true}};
    // Each piece reaches both the raster and the collector, so any difference between the files
    // and the raster comes from the export, not from the input.
    for (const Piece& p : pieces) {
      draw_->DrawLine2D(p.A, p.B, p.Color.R, p.Color.G, p.Color.B);
      collect.Piece(p.A, p.B, p.Color, p.Joined);
    }
  }
  // Removes the directory together with every file a test wrote into it.
  ~VectorFileTest() override { fs::remove_all(dir_); }

  // The raster stores each pixel as blue, green, red, so the bytes are reversed to give red,
  // green, blue.
  std::vector<int> RasterPixel(int x, int y) const {
    const uint8_t* p = draw_->ScanLine(y) + 3 * x;
    return {p[2], p[1], p[0]};
  }
  // Any pixel that differs from the background counts; the line colours all differ from it.
  bool Drawn(int x, int y) const { return RasterPixel(x, y) != std::vector<int>{250, 250, 240}; }

  std::unique_ptr<TDraw3D> draw_;
  VectorPicture picture_;
  fs::path dir_;
};

// Projects P onto the line through A and B and clamps the parameter to [0, 1], so points past the
// ends measure to the nearer end. A zero-length segment measures to A. Example: P (2, 1) with A
// (0, 0) and B (4, 0) gives t = 0.5 and a distance of 1.
double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 == 0 ? 0 : ((px - ax) * dx + (py - ay) * dy) / len2;
  t = std::fmax(0, std::fmin(1, t));
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The upper-case ".SVG" extension is written, and the file must equal what EncodeSvg produces in
// memory.
TEST_F(VectorFileTest, SvgPolylinesRunThroughTheDrawnPixelCentres) {
  const fs::path path = dir_ / "a.SVG";
  ASSERT_EQ(WriteSvgFile(picture_, path.string()), "");
  const std::string svg = ReadAll(path);
  ByteSink inMemory;
  EncodeSvg(picture_, inMemory);
  EXPECT_EQ(inMemory.Buffer(), svg);
  EXPECT_NE(svg.find("viewBox=\"0 0 40 30\""), std::string::npos);
  EXPECT_NE(svg.find("<rect width=\"40\" height=\"30\" fill=\"#fafaf0\"/>"), std::string::npos);
  EXPECT_NE(svg.find("stroke-width=\"1\""), std::string::npos);
  EXPECT_NE(svg.find("stroke-linejoin=\"round\""), std::string::npos);

  // Read the polylines back with a parser of our own, and compare them with the raster.
  struct Segment {
    double ax, ay, bx, by;
    std::string color;
  };
  std::vector<Segment> segments;
  // Groups give the colour of the polylines in them.
  const std::regex element("<g stroke=\"(#[0-9a-f]{6})\">|<polyline points=\"([^\"]*)\"/>");
  int polylines = 0;
  std::string color;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
    if ((*it)[1].matched) {
      color = (*it)[1];
      continue;
    }
    ++polylines;
    std::vector<std::pair<double, double>> points;
    std::istringstream in((*it)[2].str());
    for (std::string pair; in >> pair;) {
      const size_t comma = pair.find(',');
      // Each whitespace-separated token is an "x,y" pair.
      points.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
    }
    // Even the lone pixel, which the collector holds as a single point, has to come out with two
    // or more points.
    ASSERT_GE(points.size(), 2u);
    for (size_t k = 0; k + 1 < points.size(); ++k) {
      segments.push_back(
          {points[k].first, points[k].second, points[k + 1].first, points[k + 1].second, color});
    }
  }
  // The red zigzag, the lone red pixel and the blue L.
  EXPECT_EQ(polylines, 3);
  for (const Segment& s : segments) {
    for (const auto& [x, y] : {std::pair{s.ax, s.ay}, std::pair{s.bx, s.by}}) {
      // Every end is a pixel centre of a drawn pixel.
      EXPECT_EQ(x - std::floor(x), 0.5);
      // The cast truncates, so the centre 10.5 reads as column 10.
      EXPECT_TRUE(Drawn(static_cast<int>(x), static_cast<int>(y))) << x << "," << y;
    }
  }
  // Every drawn pixel lies near a segment, and every pixel that a segment passes through the middle of is
  // drawn.
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // The 0.75 bound leaves room for the raster's staircase around the ideal line. The 0.25
      // bound means a segment passing close to a pixel's centre must have drawn that pixel.
      double nearest = 1e9;
      for (const Segment& s : segments) {
        nearest = std::fmin(nearest, DistanceToSegment(x + 0.5, y + 0.5, s.ax, s.ay, s.bx, s.by));
      }
      if (Drawn(x, y)) {
        EXPECT_LT(nearest, 0.75) << x << "," << y;
      }
      if (nearest < 0.25) {
        EXPECT_TRUE(Drawn(x, y)) << x << "," << y;
      }
    }
  }
}

// The PDF's objects, found through its cross-reference table.
struct PdfObjects {
  std::vector<std::string> bodies;  // objects 1, 2, ... as text from "N 0 obj"
  std::string error;
};

// Finds the last startxref and follows its offset to "xref". The table must start at object 0
// (free, generation 65535), and every other entry must be in use with generation 0 and point
// exactly at "k 0 obj". The trailer's /Size must match the count. The first failure returns empty
// bodies and its reason.
PdfObjects ReadPdf(const std::string& pdf) {
  PdfObjects result;
  const size_t eof = pdf.rfind("%%EOF");
  const size_t start = pdf.rfind("startxref\n");
  if (eof == std::string::npos || start == std::string::npos) return {{}, "no trailer"};
  // 10 skips the characters of "startxref\n"; stoul stops at the newline after the digits.
  const size_t xref = std::stoul(pdf.substr(start + 10));
  if (pdf.compare(xref, 5, "xref\n") != 0) return {{}, "startxref does not point at xref"};
  std::istringstream in(pdf.substr(xref + 5));
  int first = 0, count = 0;
  in >> first >> count;
  // Skips the single character that ends the "first count" line before the fixed-width entries.
  in.ignore(1);
  if (first != 0) return {{}, "the table does not start at 0"};
  for (int k = 0; k < count; ++k) {
    // Each entry is exactly 20 bytes; the 21st byte keeps the buffer terminated.
    char entry[21] = {};
    in.read(entry, 20);
    // The 10-byte offset is followed by the generation and the free or in-use flag.
    if (std::string(entry + 10, 10) != (k == 0 ? " 65535 f \n" : " 00000 n \n")) return {{}, "bad entry"};
    if (k == 0) continue;
    const size_t offset = std::stoul(std::string(entry, 10));
    const std::string head = std::to_string(k) + " 0 obj\n";
    if (pdf.compare(offset, head.size(), head) != 0) return {{}, "entry " + std::to_string(k) + " misses"};
    // Each body runs up to, but not including, "endobj", so bodies[k - 1] is object k.
    result.bodies.push_back(pdf.substr(offset, pdf.find("endobj", offset) - offset));
  }
  if (pdf.find("/Size " + std::to_string(count)) == std::string::npos) return {{}, "the trailer's size"};
  return result;
}

struct PdfCase {
  const char* name;
  // Without a width, one pixel becomes one point.
  std::optional<double> pageWidthMm;
  const char* mediaBox;
};
std::ostream& operator<<(std::ostream& os, const PdfCase& c) {
  return os << c.name;
}

// Combines the fixture's picture with a page-size parameter.
class PdfFileTest : public VectorFileTest, public testing::WithParamInterface<PdfCase> {};

TEST_P(PdfFileTest, HasAValidTableAndTheRightPage) {
  const fs::path path = dir_ / "a.pdf";
  ASSERT_EQ(WritePdfFile(picture_, path.string(), GetParam().pageWidthMm), "");
  const std::string pdf = ReadAll(path);
  ASSERT_TRUE(pdf.starts_with("%PDF-1."));
  const PdfObjects objects = ReadPdf(pdf);
  ASSERT_EQ(objects.error, "");
  // bodies[2] is object 3, whose MediaBox is checked; bodies[3] is object 4, the length-prefixed
  // stream.
  ASSERT_EQ(objects.bodies.size(), 4u);
  EXPECT_NE(objects.bodies[2].find(std::string("/MediaBox ") + GetParam().mediaBox), std::string::npos)
      << objects.bodies[2];
  // The stream is as long as it says.
  const std::string& content = objects.bodies[3];
  // The stream's declared /Length bytes must end exactly at "endstream\n", and that marker must be
  // the last thing before endobj.
  const size_t length = std::stoul(content.substr(content.find("/Length ") + 8));
  const size_t begin = content.find("stream\n") + 7;
  EXPECT_EQ(content.substr(begin + length), "endstream\n");
  // No creation date in the file, which the second write below relies on to give identical bytes.
  EXPECT_EQ(pdf.find("CreationDate"), std::string::npos);

  // Written again: the same bytes.
  ASSERT_EQ(WritePdfFile(picture_, (dir_ / "b.pdf").string(), GetParam().pageWidthMm), "");
  EXPECT_EQ(ReadAll(dir_ / "b.pdf"), pdf);
}

// 100 mm / 25.4 × 72 = 283.4646 points, and 283.4646 × 30 / 40 = 212.5984 for the height.
INSTANTIATE_TEST_SUITE_P(Pages, PdfFileTest,
                         testing::Values(PdfCase{"PixelsArePoints", std::nullopt, "[0 0 40 30]"},
                                         // 100 mm: 283.4646 points wide, 3/4 of it high.
                                         PdfCase{"PageWidth", 100.0, "[0 0 283.4646 212.5984]"}),
                         [](const testing::TestParamInfo<PdfCase>& info) {
                           return std::string(info.param.name);
                         });

// pdftoppm, where installed, draws the page at one pixel per point: every drawn pixel of the
// raster is inked, and every pixel inked more than half lies next to a drawn one.
TEST_F(VectorFileTest, PdfRendersLikeTheRaster) {
  // "command -v" exits non-zero when pdftoppm is absent, and the test is then skipped rather than
  // failed.
  if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
  const fs::path pdf = dir_ / "a.pdf";
  ASSERT_EQ(WritePdfFile(picture_, pdf.string()), "");
  // At 72 dpi a 40 x 30 point page becomes 40 x 30 pixels. -singlefile makes the output name
  // r.ppm, with no page number added.
  const std::string command =
      "pdftoppm -r 72 -singlefile \"" + pdf.string() + "\" \"" + (dir_ / "r").string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string ppm = ReadAll(dir_ / "r.ppm");
  // A binary PPM header; matching it also confirms the rendered size and the 255 maximum.
  const std::string header = "P6\n40 30\n255\n";
  ASSERT_EQ(ppm.substr(0, header.size()), header);
  // Ink is the largest per-channel distance from the background, scaled to 0..1.
  const auto ink = [&](int x, int y) {
    const size_t at = header.size() + 3 * (y * kW + x);
    const int background[3] = {250, 250, 240};
    int most = 0;
    for (int c = 0; c < 3; ++c)
      most = std::max(most, std::abs(static_cast<uint8_t>(ppm[at + c]) - background[c]));
    return most / 255.0;
  };
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (Drawn(x, y)) {
        // Every drawn raster pixel must be rendered with at least a quarter of full ink.
        EXPECT_GT(ink(x, y), 0.25) << x << "," << y;
      }
      if (ink(x, y) > 0.5) {
        // A strongly inked pixel needs a drawn pixel in its 3 x 3 neighbourhood, clamped at the
        // raster's edges.
        bool near = false;
        for (int v = std::max(0, y - 1); v <= std::min(kH - 1, y + 1); ++v) {
          for (int u = std::max(0, x - 1); u <= std::min(kW - 1, x + 1); ++u) near = near || Drawn(u, v);
        }
        EXPECT_TRUE(near) << x << "," << y;
      }
    }
  }
}

TEST_F(VectorFileTest, AFileThatCannotBeWrittenIsNamed) {
  // The parent directory is never created, so opening fails; rfind(…, 0) == 0 checks that the
  // message starts with the given text.
  const std::string path = (dir_ / "missing" / "a.svg").string();
  EXPECT_EQ(WriteSvgFile(picture_, path).rfind("cannot write SVG file \"" + path + "\": cannot open", 0), 0u);
  EXPECT_EQ(WritePdfFile(picture_, (dir_ / "missing" / "a.pdf").string()).rfind("cannot write PDF file", 0),
            0u);
  // The extension is matched without regard to case, and an unknown extension gives no format.
  EXPECT_EQ(VectorFormatFor("x.Pdf"), VectorFormat::Pdf);
  EXPECT_EQ(VectorFormatFor("x.svgz"), std::nullopt);
}

// ---------------------------------------------------------------- a figure's frame

// Whether each text comes after the one before it in the file.
void ExpectInOrder(const std::string& file, const std::vector<std::string>& texts) {
  // Each search starts where the previous match ended, so the texts must occur in the given order
  // without overlapping.
  size_t at = 0;
  for (const std::string& text : texts) {
    const size_t found = file.find(text, at);
    ASSERT_NE(found, std::string::npos) << "'" << text << "' missing after byte " << at;
    at = found + text.size();
  }
}

// The frame's far edges lie under the fills, everything else of it over the lines, in SVG and in
// PDF alike: a file that drew them in another order would hide the box's back or the labels.
TEST(VectorFigureTest, BackUnderTheFillsFrontOverTheLines) {
  // Without a loaded font the text part cannot be laid out, and the test is skipped.
  const FontLoad font = SharedFont();
  if (font.Loaded == nullptr) GTEST_SKIP() << font.Error;
  // A closed 4 x 4 square at (at, at); the distinct corners let each frame part be found by its
  // first move, "M1 1", "M5 5" or "M10 10".
  const auto square = [](double at) {
    TextPath path;
    path.Verbs = {PathVerb::Move, PathVerb::Line, PathVerb::Line, PathVerb::Line, PathVerb::Close};
    path.Points = {{at, at}, {at + 4, at}, {at + 4, at + 4}, {at, at + 4}};
    return path;
  };
  VectorPicture picture;
  picture.Width = 40, picture.Height = 30;
  // A fill and a line, which the frame's back must precede and all its other parts must follow.
  picture.Fills.push_back({{{1, 1}, {9, 1}, {9, 9}}, Rgb{0x11, 0x22, 0x33}});
  picture.Lines.push_back({kRed, {{2, 2}, {20, 5}}});
  FigureFrame& frame = picture.Figure.emplace();
  // Back and Front use Ink (black) and FrontEdges uses Faint (grey), which is how the expected
  // texts tell them apart.
  frame.Ink = {0, 0, 0}, frame.Faint = {128, 128, 128};
  frame.Back = square(1), frame.FrontEdges = square(5), frame.Front = square(10);
  frame.Strips.push_back({30, 2, 34, 3, kBlue});
  frame.Texts.push_back(LayOutText(*font.Loaded, "žluť", {}, {12, 20}));

  ByteSink svg;
  EncodeSvg(picture, svg);
  // Expected order: back, fill, line, front edges, strip, front, text.
  ExpectInOrder(svg.Buffer(), {"<g fill=\"#000000\" stroke=\"none\"><path d=\"M1 1", "#112233",
                               "stroke=\"#ff0000\"", "<g fill=\"#808080\" stroke=\"none\"><path d=\"M5 5",
                               "<rect x=\"30\" y=\"2\" width=\"4\" height=\"1\" fill=\"#0000ff\"/>",
                               "<g fill=\"#000000\" stroke=\"none\"><path d=\"M10 10",
                               "<g aria-label=\"žluť\" fill=\"#000000\"", "</svg>"});

  const fs::path path = test::UniqueTempPath("figure.pdf");
  ASSERT_EQ(WritePdfFile(picture, path.string()), "");
  // PDF colours are channels divided by 255: 0x11 gives 0.0667, 0x22 gives 0.1333, 0x33 gives 0.2
  // and 128 gives 0.502. rg sets the fill colour and RG the stroke colour. The last black "q 0 0 0
  // rg" is the text.
  ExpectInOrder(test::PdfPageContent(ReadAll(path)),
                {"q 0 0 0 rg\n1 1 m\n", "0.0667 0.1333 0.2 rg", "1 0 0 RG", "q 0.502 0.502 0.502 rg\n5 5 m\n",
                 "q 0 0 1 rg 30 2 4 1 re f Q", "q 0 0 0 rg\n10 10 m\n", "q 0 0 0 rg\n"});
  fs::remove(path);
}

}  // namespace
}  // namespace axo
