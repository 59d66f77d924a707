// The renderer's vector pictures, animations, meshes and scene files, each read back by a
// reader of the test's own (or giflib's decoder, or pdftoppm where installed) and compared
// with the raster pictures that the same options draw.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/process_runner.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

using Result = axo::test::ProcessResult;
using axo::test::ReadAll;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A picture read from the renderer's binary PPM.
struct Raster {
  int W = 0, H = 0;
  std::vector<uint8_t> Rgb;
  std::array<int, 3> At(int x, int y) const {
    const size_t k = 3 * (static_cast<size_t>(y) * W + x);
    return {Rgb[k], Rgb[k + 1], Rgb[k + 2]};
  }
};

Raster ReadPpm(const fs::path& path) {
  const std::string bytes = ReadAll(path);
  std::istringstream in(bytes);
  std::string magic;
  int maxValue = 0;
  Raster r;
  in >> magic >> r.W >> r.H >> maxValue;
  in.get();
  const size_t start = static_cast<size_t>(in.tellg());
  if (magic != "P6" || maxValue != 255 || bytes.size() != start + 3 * static_cast<size_t>(r.W) * r.H)
    return {};
  r.Rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
  return r;
}

class RenderExportTest : public axo::test::ProcessTest {
 protected:
  RenderExportTest() : ProcessTest("axosurf_export_") {}

  Result Run(const std::vector<std::string>& args) const {
    std::vector<std::string> command{AXOSURF_RENDER};
    command.insert(command.end(), args.begin(), args.end());
    return axo::test::RunProcess(command, work_, base_);
  }

  // Runs and expects status 0 with nothing on stderr.
  Result RunOk(const std::vector<std::string>& args) const {
    Result r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r;
  }

  static std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  // The PDF pages to rasterise for a.pdf and a.svg, each with the resolution at which a pixel of
  // it is a pixel of the picture: the SVG made a PDF by rsvg-convert, where installed, which
  // takes a pixel of the SVG as 1/96 inch.
  std::vector<std::pair<std::string, int>> VectorPages() const {
    std::vector<std::pair<std::string, int>> pages{{"a.pdf", 72}};
    if (std::system("command -v rsvg-convert > /dev/null 2>&1") == 0) {
      const std::string convert = "cd '" + work_.string() + "' && rsvg-convert -f pdf -o s.pdf a.svg";
      EXPECT_EQ(std::system(convert.c_str()), 0);
      pages.emplace_back("s.pdf", 96);
    }
    return pages;
  }
};

// ---------------------------------------------------------------- vector pictures

struct Polyline {
  std::string Color;  // "rrggbb"
  std::vector<std::array<double, 2>> Points;
};

// The polylines of an SVG file as the renderer writes them: groups give the colour of the
// polylines in them.
std::vector<Polyline> SvgPolylines(const std::string& svg) {
  std::vector<Polyline> lines;
  const std::regex element("<g stroke=\"#([0-9a-f]{6})\">|<polyline points=\"([^\"]*)\"/>");
  std::string color;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
    if ((*it)[1].matched) {
      color = (*it)[1];
      continue;
    }
    Polyline line{color, {}};
    std::istringstream in((*it)[2].str());
    for (std::string pair; in >> pair;) {
      const size_t comma = pair.find(',');
      line.Points.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
    }
    lines.push_back(line);
  }
  return lines;
}

std::string Hex(const std::array<int, 3>& c) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", c[0], c[1], c[2]);
  return text;
}

// The lines and the raster agree: every point along a segment is at most a pixel from a drawn
// pixel, every drawn pixel at most a pixel from a segment, and each colour of the lines is in
// the raster.
void ExpectSameDrawing(const std::vector<Polyline>& lines, const Raster& raster,
                       const std::array<int, 3>& background) {
  std::vector<uint8_t> nearLine(static_cast<size_t>(raster.W) * raster.H, 0);
  const auto drawn = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < raster.W && y < raster.H && raster.At(x, y) != background;
  };
  const auto drawnNear = [&](int x, int y) {
    for (int v = y - 1; v <= y + 1; ++v) {
      for (int u = x - 1; u <= x + 1; ++u) {
        if (drawn(u, v)) return true;
      }
    }
    return false;
  };
  int failures = 0;
  std::map<std::string, int> colors;  // pixels of each colour of the lines
  for (const Polyline& line : lines) {
    for (const auto& [x, y] : line.Points) {
      ASSERT_EQ(x - std::floor(x), 0.5);
      ASSERT_EQ(y - std::floor(y), 0.5);
    }
    for (size_t k = 0; k + 1 < line.Points.size(); ++k) {
      const auto a = line.Points[k], b = line.Points[k + 1];
      const int steps = static_cast<int>(std::ceil(std::hypot(b[0] - a[0], b[1] - a[1]) * 4)) + 1;
      for (int t = 0; t <= steps; ++t) {
        const double x = a[0] + (b[0] - a[0]) * t / steps, y = a[1] + (b[1] - a[1]) * t / steps;
        const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
        if (!drawnNear(px, py) && ++failures < 10) ADD_FAILURE() << "nothing drawn near " << x << "," << y;
        for (int v = std::max(0, py - 1); v <= std::min(raster.H - 1, py + 1); ++v) {
          for (int u = std::max(0, px - 1); u <= std::min(raster.W - 1, px + 1); ++u)
            nearLine[v * raster.W + u] = 1;
        }
      }
    }
    colors.try_emplace(line.Color, 0);
  }
  // Every colour of the lines is in the raster (hidden runs drawn first may be covered in
  // part by the visible ones, but not all of them).
  for (int y = 0; y < raster.H; ++y) {
    for (int x = 0; x < raster.W; ++x) {
      if (const auto it = colors.find(Hex(raster.At(x, y))); it != colors.end()) ++it->second;
    }
  }
  for (const auto& [color, pixels] : colors) EXPECT_GT(pixels, 0) << color;
  for (int y = 0; y < raster.H; ++y) {
    for (int x = 0; x < raster.W; ++x) {
      if (drawn(x, y) && !nearLine[y * raster.W + x] && ++failures < 10) {
        ADD_FAILURE() << "drawn pixel " << x << "," << y << " is on no line";
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

struct VectorCase {
  const char* name;
  std::vector<std::string> args;
  std::array<int, 3> background;
  std::vector<std::string> colors;  // of the polylines, in order of first use
};
std::ostream& operator<<(std::ostream& os, const VectorCase& c) {
  return os << c.name;
}

class VectorPictureTest : public RenderExportTest, public testing::WithParamInterface<VectorCase> {};

TEST_P(VectorPictureTest, SvgAndPdfHoldTheLinesOfTheRaster) {
  const VectorCase& c = GetParam();
  RunOk(With(c.args, {"-o", "a.ppm"}));
  RunOk(With(c.args, {"-o", "a.svg"}));
  RunOk(With(c.args, {"-o", "a.pdf"}));
  const Raster raster = ReadPpm(work_ / "a.ppm");
  ASSERT_GT(raster.W, 0);
  const std::string svg = ReadAll(work_ / "a.svg");
  EXPECT_NE(svg.find("viewBox=\"0 0 " + std::to_string(raster.W) + " " + std::to_string(raster.H) + "\""),
            std::string::npos);
  EXPECT_NE(svg.find("<rect width=\"" + std::to_string(raster.W) + "\" height=\"" + std::to_string(raster.H) +
                     "\" fill=\"#" + Hex(c.background) + "\"/>"),
            std::string::npos);
  const std::vector<Polyline> lines = SvgPolylines(svg);
  ASSERT_FALSE(lines.empty());
  std::vector<std::string> colors;
  for (const Polyline& line : lines) {
    if (std::find(colors.begin(), colors.end(), line.Color) == colors.end()) colors.push_back(line.Color);
  }
  EXPECT_EQ(colors, c.colors);
  ExpectSameDrawing(lines, raster, c.background);

  // The PDF strokes the same polylines (single pixels are filled squares there).
  const std::string pdf = ReadAll(work_ / "a.pdf");
  const size_t begin = pdf.find("stream\n") + 7, end = pdf.find("endstream");
  ASSERT_LT(begin, end);
  std::istringstream content(pdf.substr(begin, end - begin));
  std::vector<std::vector<std::array<double, 2>>> strokes;
  std::vector<std::string> words;
  for (std::string word; content >> word;) {
    if (word == "m") strokes.emplace_back();
    if (word == "m" || word == "l") {
      strokes.back().push_back({std::stod(words[words.size() - 2]), std::stod(words.back())});
    }
    words.push_back(word);
  }
  std::vector<std::vector<std::array<double, 2>>> svgStrokes;
  for (const Polyline& line : lines) {
    const bool singlePixel = line.Points.size() == 2 && line.Points[0] == line.Points[1];
    if (!singlePixel) svgStrokes.push_back(line.Points);
  }
  EXPECT_EQ(strokes, svgStrokes);
}

INSTANTIATE_TEST_SUITE_P(
    Options, VectorPictureTest,
    testing::Values(VectorCase{"Default", {}, {255, 255, 255}, {"ff0000"}},
                    VectorCase{"Hidden", {"--hidden"}, {255, 255, 255}, {"ff0000"}},
                    VectorCase{"HiddenColor",
                               {"--hidden", "--hidden-color", "3366cc"},
                               {255, 255, 255},
                               {"3366cc", "ff0000"}},
                    VectorCase{"SizeFitColours",
                               {"--size", "320x240", "--fit", "--both-ends", "--curves", "20,30", "--color",
                                "ffff00", "--background", "000000", "--hidden"},
                               {0, 0, 0},
                               {"ffff00"}}),
    [](const testing::TestParamInfo<VectorCase>& info) { return std::string(info.param.name); });

// The default torus is a small file, the same bytes every time.
TEST_F(RenderExportTest, SvgIsSmallAndTheSameEveryTime) {
  RunOk({"-o", "a.svg"});
  RunOk({"-o", "b.svg"});
  const std::string a = ReadAll(work_ / "a.svg");
  EXPECT_EQ(ReadAll(work_ / "b.svg"), a);
  EXPECT_LT(a.size(), 100u * 1024);
}

// pdftoppm, where installed, draws the page like the raster (up to anti-aliasing); the page
// width option scales the page and keeps its proportions.
TEST_F(RenderExportTest, PdfPageRendersAndScales) {
  RunOk({"--hidden", "-o", "a.pdf"});
  RunOk({"--hidden", "-o", "a.ppm"});
  RunOk({"--hidden", "--page-width", "100", "-o", "w.pdf"});
  const std::string pdf = ReadAll(work_ / "a.pdf");
  EXPECT_NE(pdf.find("/MediaBox [0 0 750 450]"), std::string::npos);
  EXPECT_NE(ReadAll(work_ / "w.pdf").find("/MediaBox [0 0 283.4646 170.0787]"), std::string::npos);
  // Every object where the table says it is, and the table where startxref says.
  const size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
  ASSERT_EQ(pdf.compare(xref, 9, "xref\n0 5\n"), 0);
  for (int k = 1; k <= 4; ++k) {
    const size_t offset = std::stoul(pdf.substr(xref + 9 + 20 * k, 10));
    EXPECT_EQ(pdf.compare(offset, 8, std::to_string(k) + " 0 obj\n"), 0) << k;
  }
  if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
  const std::string command = "cd '" + work_.string() + "' && pdftoppm -r 72 -singlefile a.pdf r";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Raster raster = ReadPpm(work_ / "a.ppm"), page = ReadPpm(work_ / "r.ppm");
  ASSERT_EQ(page.W, raster.W);
  ASSERT_EQ(page.H, raster.H);
  const std::array<int, 3> white{255, 255, 255};
  int missing = 0, stray = 0;
  for (int y = 1; y + 1 < raster.H; ++y) {
    for (int x = 1; x + 1 < raster.W; ++x) {
      const int green = page.At(x, y)[1];  // red lines on white: green falls where there is ink
      if (raster.At(x, y) != white && green > 200) ++missing;
      bool near = false;
      for (int v = y - 1; v <= y + 1; ++v) {
        for (int u = x - 1; u <= x + 1; ++u) near = near || raster.At(u, v) != white;
      }
      if (green < 128 && !near) ++stray;
    }
  }
  // A renderer's anti-aliasing may leave a pixel or two of a short step faint.
  EXPECT_LE(missing, 5);
  EXPECT_EQ(stray, 0);
}

// ---------------------------------------------------------------- turntable

struct GifFrames {
  int W = 0, H = 0;
  std::vector<Raster> Frames;
  std::vector<int> Delays;  // hundredths of a second
  bool Loops = false;
};

GifFrames ReadGif(const fs::path& path) {
  GifFrames result;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return result;
  if (DGifSlurp(gif) == GIF_OK && gif->SColorMap != nullptr) {
    result.W = gif->SWidth;
    result.H = gif->SHeight;
    for (int k = 0; k < gif->ImageCount; ++k) {
      const SavedImage& image = gif->SavedImages[k];
      Raster frame{result.W, result.H, {}};
      for (int p = 0; p < result.W * result.H; ++p) {
        const GifColorType& c = gif->SColorMap->Colors[image.RasterBits[p]];
        frame.Rgb.insert(frame.Rgb.end(), {c.Red, c.Green, c.Blue});
      }
      result.Frames.push_back(frame);
      GraphicsControlBlock control{};
      DGifSavedExtensionToGCB(gif, k, &control);
      result.Delays.push_back(control.DelayTime);
      for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
        const ExtensionBlock& block = image.ExtensionBlocks[e];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
          const ExtensionBlock& count = image.ExtensionBlocks[e + 1];
          result.Loops =
              count.ByteCount == 3 && count.Bytes[0] == 1 && count.Bytes[1] == 0 && count.Bytes[2] == 0;
        }
      }
    }
  }
  DGifCloseFile(gif, &error);
  return result;
}

struct TurntableCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> alfas;  // of the frames: the field's value plus k * 360 / FRAMES
};
std::ostream& operator<<(std::ostream& os, const TurntableCase& c) {
  return os << c.name;
}

class TurntableTest : public RenderExportTest, public testing::WithParamInterface<TurntableCase> {};

// Frame k is the picture drawn with alfa turned by k * 360 / FRAMES; with --fit, in the one
// window that the summary names.
TEST_P(TurntableTest, FramesAreThePicturesOfTheirAngles) {
  const TurntableCase& c = GetParam();
  const std::string count = std::to_string(c.alfas.size());
  const Result r = RunOk(With(c.args, {"--turntable", count, "--delay", "120", "-o", "t.gif", "--summary"}));
  const GifFrames gif = ReadGif(work_ / "t.gif");
  ASSERT_EQ(gif.Frames.size(), c.alfas.size());
  EXPECT_TRUE(gif.Loops);
  EXPECT_EQ(gif.Delays, std::vector<int>(c.alfas.size(), 12));
  std::vector<std::string> base = c.args;
  if (const std::vector<std::string> lines = Lines(r.out);
      !lines.empty() && lines[0].starts_with("window=")) {
    std::vector<std::string> edges;
    std::istringstream in(lines[0].substr(7));
    for (std::string edge; std::getline(in, edge, ',');) edges.push_back(edge);
    ASSERT_EQ(edges.size(), 4u);
    base.erase(std::remove(base.begin(), base.end(), "--fit"), base.end());
    base = With(base, {"--x1", edges[0], "--x2", edges[1], "--y1", edges[2], "--y2", edges[3]});
  }
  for (size_t k = 0; k < c.alfas.size(); ++k) {
    RunOk(With(base, {"--alfa", c.alfas[k], "-o", "f.ppm"}));
    const Raster frame = ReadPpm(work_ / "f.ppm");
    EXPECT_EQ(frame.W, gif.W);
    EXPECT_TRUE(frame.Rgb == gif.Frames[k].Rgb) << "frame " << k;
  }
  // Drawn in parallel, written the same every time.
  RunOk(With(c.args, {"--turntable", count, "--delay", "120", "-o", "u.gif"}));
  EXPECT_EQ(ReadAll(work_ / "u.gif"), ReadAll(work_ / "t.gif"));
}

INSTANTIATE_TEST_SUITE_P(
    Options, TurntableTest,
    testing::Values(TurntableCase{"Plain", {}, {"30", "120", "210", "300"}},
                    TurntableCase{
                        "HiddenFromOtherAngle", {"--hidden", "--alfa", "10.5"}, {"10.5", "130.5", "250.5"}},
                    TurntableCase{"FitSmall",
                                  {"--fit", "--hidden", "--size", "200x150", "--both-ends", "--s1", "0"},
                                  {"30", "102", "174", "246", "318"}}),
    [](const testing::TestParamInfo<TurntableCase>& info) { return std::string(info.param.name); });

// A message in the frames ends the run as for one picture: the points are written as far as the
// first frame got, as for one picture; the animation and the mesh are not written.
TEST_F(RenderExportTest, TurntableWithAMessageWritesOnlyThePoints) {
  const Result r =
      Run({"--x", "ln(3-r)", "--turntable", "6", "-o", "t.gif", "--points", "p.csv", "--mesh", "m.obj"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Nepřípustný argument logaritmu\n");
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"p.csv"});
  ASSERT_EQ(Run({"--x", "ln(3-r)", "--points", "one.csv"}).status, 1);
  EXPECT_EQ(ReadAll(work_ / "p.csv"), ReadAll(work_ / "one.csv"));
}

// ---------------------------------------------------------------- meshes

using Vec = std::array<double, 3>;
Vec Minus(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Cross(const Vec& u, const Vec& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
double Dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float F32(const std::string& b, size_t at) {
  float v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint32_t U32(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);  // the files are little-endian, like this machine
  return v;
}

// The OBJ's vertices are the first sweep's samples in the points file, row by row; the STL
// and PLY hold the same grid as triangles whose normals agree with their corners' order.
TEST_F(RenderExportTest, MeshesHoldTheFirstSweepsGrid) {
  const std::vector<std::string> args{"--curves", "12,9", "--both-ends", "--s1", "0", "--points", "p.csv"};
  RunOk(With(args, {"--mesh", "m.obj"}));
  RunOk(With(args, {"--mesh", "m.stl"}));
  RunOk(With(args, {"--mesh", "m.ply"}));
  std::vector<Vec> samples;
  for (const std::string& line : Lines(ReadAll(work_ / "p.csv"))) {
    if (!line.starts_with("1,")) continue;
    std::vector<double> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(std::stod(field));
    samples.push_back({fields[5], fields[6], fields[7]});
  }
  const int rows = 13, columns = 10;
  ASSERT_EQ(samples.size(), static_cast<size_t>(rows * columns));

  std::vector<Vec> vertices;
  int faces = 0, normals = 0;
  for (const std::string& line : Lines(ReadAll(work_ / "m.obj"))) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "v") {
      Vec v;
      in >> v[0] >> v[1] >> v[2];
      vertices.push_back(v);
    }
    normals += tag == "vn";
    faces += tag == "f";
  }
  ASSERT_EQ(vertices.size(), samples.size());
  for (size_t k = 0; k < samples.size(); ++k) {
    for (int d = 0; d < 3; ++d)
      EXPECT_NEAR(vertices[k][d], samples[k][d], 1e-8 * (1 + std::fabs(samples[k][d])));
  }
  EXPECT_EQ(normals, rows * columns);
  EXPECT_EQ(faces, (rows - 1) * (columns - 1));

  const std::string stl = ReadAll(work_ / "m.stl");
  const uint32_t triangles = U32(stl, 80);
  ASSERT_EQ(stl.size(), 84 + 50 * static_cast<size_t>(triangles));
  EXPECT_EQ(triangles, 2u * (rows - 1) * (columns - 1));
  for (uint32_t t = 0; t < triangles; ++t) {
    const size_t at = 84 + 50 * t;
    Vec corner[3];
    for (int k = 0; k < 3; ++k) {
      corner[k] = {F32(stl, at + 12 + 12 * k), F32(stl, at + 16 + 12 * k), F32(stl, at + 20 + 12 * k)};
    }
    const Vec n{F32(stl, at), F32(stl, at + 4), F32(stl, at + 8)};
    EXPECT_GT(Dot(n, Cross(Minus(corner[1], corner[0]), Minus(corner[2], corner[0]))), 0) << t;
  }

  const std::string ply = ReadAll(work_ / "m.ply");
  EXPECT_NE(ply.find("element vertex 130\n"), std::string::npos);
  EXPECT_NE(ply.find("element face " + std::to_string(triangles) + "\n"), std::string::npos);
}

struct NoMeshCase {
  const char* name;
  std::vector<std::string> args;
  int status;
};
std::ostream& operator<<(std::ostream& os, const NoMeshCase& c) {
  return os << c.name;
}

class NoMeshTest : public RenderExportTest, public testing::WithParamInterface<NoMeshCase> {};

// A mesh is written only of a whole grid: no file after a message, a fault or a timeout,
// whether the mesh is asked for alone or with a picture.
TEST_P(NoMeshTest, NothingIsLeftBehind) {
  const NoMeshCase& c = GetParam();
  for (const char* name : {"m.obj", "m.stl", "m.ply"}) {
    const Result alone = Run(With(c.args, {"--mesh", name}));
    EXPECT_EQ(alone.status, c.status) << alone.err;
    const Result withPicture = Run(With(c.args, {"--mesh", name, "-o", "a.png"}));
    EXPECT_EQ(withPicture.status, c.status) << withPicture.err;
    EXPECT_EQ(withPicture.err, alone.err);
    fs::remove(work_ / "a.png");
    EXPECT_TRUE(WorkFiles().empty()) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, NoMeshTest,
                         testing::Values(NoMeshCase{"Message", {"--x", "ln(3-r)"}, 1},
                                         NoMeshCase{"Fault", {"--x2=-7"}, 2},
                                         NoMeshCase{"Endless", {"--r2", "0"}, 3},
                                         NoMeshCase{"TimeUp", {"--curves", "800", "--timeout", "0.001"}, 4}),
                         [](const testing::TestParamInfo<NoMeshCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- scenes

struct SceneCase {
  const char* name;
  std::vector<std::string> args;
};
std::ostream& operator<<(std::ostream& os, const SceneCase& c) {
  return os << c.name;
}

class SceneRoundTripTest : public RenderExportTest, public testing::WithParamInterface<SceneCase> {};

// --save-scene, then --scene alone draws the same picture, and the file names every setting.
TEST_P(SceneRoundTripTest, SavedSceneDrawsTheSamePicture) {
  RunOk(With(GetParam().args, {"--save-scene", "s.scene", "-o", "a.ppm"}));
  RunOk({"--scene", "s.scene", "-o", "b.ppm"});
  EXPECT_EQ(ReadAll(work_ / "b.ppm"), ReadAll(work_ / "a.ppm"));
  const std::string scene = ReadAll(work_ / "s.scene");
  for (const char* name :
       {"x",     "y",          "z",    "r1",   "r2",       "s1",     "s2",     "x1",
        "x2",    "y1",         "y2",   "alfa", "beta",     "curves", "hidden", "hidden-color",
        "color", "background", "size", "fit",  "both-ends"}) {
    EXPECT_TRUE(scene.find("\n" + std::string(name) + " = ") != std::string::npos ||
                scene.find("\n# " + std::string(name) + " is not set\n") != std::string::npos)
        << name;
  }
  // Saving alone draws nothing, and saving the scene again gives the same file.
  const Result alone = RunOk({"--scene", "s.scene", "--save-scene", "t.scene"});
  EXPECT_EQ(alone.out, "");
  EXPECT_EQ(ReadAll(work_ / "t.scene"), scene);
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"a.ppm", "b.ppm", "s.scene", "t.scene"}));
}

INSTANTIATE_TEST_SUITE_P(
    Options, SceneRoundTripTest,
    testing::Values(SceneCase{"Defaults", {}},
                    SceneCase{
                        "FieldsAndY2",
                        {"--x", "r*cos(s)", "--y", "r*sin(s)", "--z", "r", "--y2", "5", "--alfa", "45"}},
                    SceneCase{"PictureOptions",
                              {"--hidden", "--hidden-color", "c0c0c0", "--color", "0000ff", "--background",
                               "fffff0", "--size", "300x200", "--curves", "30,12", "--fit", "--both-ends"}}),
    [](const testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

// Options on the command line override the scene, wherever --scene stands.
TEST_F(RenderExportTest, CommandLineOverridesTheScene) {
  std::ofstream(work_ / "s.scene") << "alfa = 60\nbeta = 10\nhidden = true\ncurves = 20\n";
  RunOk({"--alfa", "45", "--scene", "s.scene", "-o", "a.ppm"});
  RunOk({"--alfa", "45", "--beta", "10", "--hidden", "--curves", "20", "-o", "b.ppm"});
  EXPECT_EQ(ReadAll(work_ / "a.ppm"), ReadAll(work_ / "b.ppm"));
}

struct BadSceneCase {
  const char* name;
  std::string text;  // of s.scene; none: the file is missing
  std::string err;   // the line on stderr after "axosurf-render: "
};
std::ostream& operator<<(std::ostream& os, const BadSceneCase& c) {
  return os << c.name;
}

class BadSceneTest : public RenderExportTest, public testing::WithParamInterface<BadSceneCase> {};

TEST_P(BadSceneTest, IsAUsageErrorNamingFileAndLine) {
  const BadSceneCase& c = GetParam();
  if (!c.text.empty()) std::ofstream(work_ / "s.scene") << c.text;
  const Result r = Run({"--scene", "s.scene", "-o", "a.png", "--save-scene", "t.scene"});
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.err, "axosurf-render: " + c.err + "\n");
  EXPECT_EQ(WorkFiles(), c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{"s.scene"});
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSceneTest,
    testing::Values(
        BadSceneCase{"Missing", "", "s.scene: cannot read: No such file or directory"},
        BadSceneCase{"UnknownName", "# a scene\noutput = x.png\n", "s.scene:2: unknown name 'output'"},
        BadSceneCase{"NoEquals", "x = r\nhidden\n", "s.scene:2: expected 'name = value'"},
        BadSceneCase{"BadFlag", "hidden = yes\n", "s.scene:1: hidden: invalid value 'yes' (true or false)"},
        BadSceneCase{"BadCurves", "\ncurves = 0\n",
                     "s.scene:2: curves: invalid value '0' (N or N,M, each from 1 to 800)"},
        BadSceneCase{"UnknownNameBeforeAMalformedLine", "outptu = a.png\nhidden\n",
                     "s.scene:1: unknown name 'outptu'"},
        BadSceneCase{"NameTwice", "x = r\nalfa = 3\nx = s\n", "s.scene:3: 'x' was set already on line 1"},
        BadSceneCase{"CommentAfterAValue", "r1 = 0\nx = r # the radius\n",
                     "s.scene:2: a comment must stand on a line of its own ('#' cannot be part of a value)"}),
    [](const testing::TestParamInfo<BadSceneCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- usage

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string err;  // a part of the line on stderr
};
std::ostream& operator<<(std::ostream& os, const UsageCase& c) {
  return os << c.name;
}

class ExportUsageTest : public RenderExportTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(ExportUsageTest, RefusesWithStatus64AndWritesNothing) {
  const Result r = Run(GetParam().args);
  EXPECT_EQ(r.status, 64);
  EXPECT_NE(r.err.find(GetParam().err), std::string::npos) << r.err;
  EXPECT_TRUE(WorkFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, ExportUsageTest,
    testing::Values(
        UsageCase{"GifWithoutTurntable", {"-o", "a.gif"}, "needs --turntable"},
        UsageCase{"TurntableWithoutGif", {"--turntable", "4", "-o", "a.png"}, "writes a .gif"},
        UsageCase{"TooFewFrames", {"--turntable", "1", "-o", "a.gif"}, "from 2 to 360"},
        UsageCase{"TooManyFrames", {"--turntable", "361", "-o", "a.gif"}, "from 2 to 360"},
        UsageCase{"ShortDelay", {"--turntable", "4", "--delay", "5", "-o", "a.gif"}, "from 10 to 655350"},
        UsageCase{"DelayWithoutTurntable", {"--delay", "50", "-o", "a.png"}, "--delay needs --turntable"},
        UsageCase{"NarrowPage", {"--page-width", "5", "-o", "a.pdf"}, "from 10 to 5000"},
        UsageCase{"TallPdfPage",
                  {"--size", "16x8192", "--page-width", "5000", "-o", "a.pdf"},
                  "a PDF page 14173.23 pt wide and 7256692.91 pt tall; each side must be 3 to 14400 pt"},
        UsageCase{"FlatPdfPage",
                  {"--size", "8192x16", "--page-width", "10", "-o", "a.pdf"},
                  "a PDF page 28.35 pt wide and 0.06 pt tall; each side must be 3 to 14400 pt"},
        UsageCase{"PageWidthWithoutPdf", {"--page-width", "50", "-o", "a.svg"}, "--page-width needs"},
        UsageCase{"MeshEnding", {"--mesh", "a.off"}, "does not end in .obj, .stl or .ply"},
        UsageCase{"PictureEnding", {"-o", "a.jpg"}, "does not end in"},
        UsageCase{
            "HugeAnimation", {"--size", "8192x8192", "--turntable", "360", "-o", "a.gif"}, "more memory"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- figures

// A figure with everything (box, ticks, names with diacritics, title, colour bar) as raster, as
// PDF drawn by pdftoppm, and as SVG made a PDF by rsvg-convert: at least 99 % of the figure's
// pixels (wherever the raster or the page is not background) show the raster's colour, give or
// take anti-aliasing, which may move an edge by a pixel; the texts are in the files as text.
TEST_F(RenderExportTest, FigureInEveryFormat) {
  const std::vector<std::string> figure{
      "--scene",   std::string(AXOSURF_SOURCE_DIR) + "/examples/torus-shaded.scene",
      "--lines",   "false",
      "--axes",    "box",
      "--title",   "Průběh žluté plochy",
      "--xlabel",  "délka",
      "--colorbar"};
  RunOk(With(figure, {"-o", "a.ppm"}));
  RunOk(With(figure, {"-o", "a.pdf"}));
  RunOk(With(figure, {"-o", "a.svg"}));
  const std::string svg = ReadAll(work_ / "a.svg");
  EXPECT_NE(
      svg.find("<g aria-label=\"Průběh žluté plochy\" fill=\"#000000\" stroke=\"none\"><title>Průběh žluté "
               "plochy</title>"),
      std::string::npos);
  EXPECT_NE(svg.find("aria-label=\"délka\""), std::string::npos);
  if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
  const Raster raster = ReadPpm(work_ / "a.ppm");
  const std::vector<std::pair<std::string, int>> pages = VectorPages();
  const std::array<int, 3> white{255, 255, 255};
  const auto close = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
    int far = 0;
    for (int k = 0; k < 3; ++k) far = std::max(far, std::abs(a[k] - b[k]));
    return far <= 64;
  };
  for (const auto& [name, dpi] : pages) {
    const std::string command = "cd '" + work_.string() + "' && pdftoppm -r " + std::to_string(dpi) +
                                " -singlefile " + name + " page";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Raster page = ReadPpm(work_ / "page.ppm");
    ASSERT_EQ(page.W, raster.W);
    ASSERT_EQ(page.H, raster.H);
    int compared = 0, differ = 0, ink = 0;
    for (int y = 1; y + 1 < raster.H; ++y) {
      for (int x = 1; x + 1 < raster.W; ++x) {
        const std::array<int, 3> shown = page.At(x, y);
        if (raster.At(x, y) == white && shown == white) continue;
        ++compared;
        const std::array<int, 3> c = raster.At(x, y);
        ink += std::max({c[0], c[1], c[2]}) < 160 &&
               std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) < 16;
        bool near = false;
        for (int v = y - 1; v <= y + 1; ++v) {
          for (int u = x - 1; u <= x + 1; ++u) near = near || close(raster.At(u, v), shown);
        }
        differ += !near;
      }
    }
    EXPECT_GT(ink, 1000) << name;  // grey ink of the frame's lines and texts, not the map's colours
    EXPECT_LT(differ, compared / 100) << name << ": " << differ << " of " << compared;
  }
}

}  // namespace

// ---------------------------------------------------------------- shaded scenes of several surfaces

// A paraboloid cut by a plane, both filled: the two read [surface] sections of one scene file.
const char* const kCutParaboloid =
    "x = r\ny = s\nz = r*r+s*s\nr1 = -2\nr2 = 2\ns1 = -2\ns2 = 2\nfill = z\ncurves = 30\n"
    "[surface]\nx = r\ny = s\nz = 2\nr1 = -2.5\nr2 = 2.5\ns1 = -2.5\ns2 = 2.5\nfill = c0c0c0\ncurves = 10\n";

class ShadedSceneTest : public RenderExportTest {
 protected:
  void SetUp() override { std::ofstream(work_ / "cut.scene") << kCutParaboloid; }
};

// How far the raster and a vector file drawn by a viewer disagree: among the pixels of the fills
// away from the curves (which a viewer draws a point wide, anti-aliased) and from the outline
// against the background, those whose colour differs by more than anti-aliasing at an edge.
struct Agreement {
  int Compared = 0, Differ = 0;
};

Agreement Compare(const Raster& raster, const Raster& page, const std::array<int, 3>& line) {
  const auto plain = [&](int x, int y) {
    for (int v = y - 1; v <= y + 1; ++v) {
      for (int u = x - 1; u <= x + 1; ++u) {
        const std::array<int, 3> c = raster.At(u, v);
        if (c == line || c == std::array<int, 3>{255, 255, 255}) return false;
      }
    }
    return true;
  };
  Agreement agreement;
  for (int y = 1; y + 1 < raster.H; ++y) {
    for (int x = 1; x + 1 < raster.W; ++x) {
      if (!plain(x, y)) continue;
      ++agreement.Compared;
      const std::array<int, 3> a = raster.At(x, y), b = page.At(x, y);
      int far = 0;
      for (int k = 0; k < 3; ++k) far = std::max(far, std::abs(a[k] - b[k]));
      agreement.Differ += far > 48;
    }
  }
  return agreement;
}

class ShadedVectorTest : public RenderExportTest, public testing::WithParamInterface<const char*> {};

// The fills of the example scenes that every peer gets wrong, drawn at the picture's size by
// pdftoppm from the PDF, and from the SVG made a PDF by rsvg-convert: at least 99 % of the fills'
// pixels show the raster's colour, and the SVG holds the PDF's polygons.
TEST_P(ShadedVectorTest, VectorFilesShowWhatTheRasterShows) {
  const std::string scene = std::string(AXOSURF_SOURCE_DIR) + "/examples/" + GetParam() + ".scene";
  RunOk({"--scene", scene, "--lines", "false", "-o", "a.ppm"});
  RunOk({"--scene", scene, "--lines", "false", "-o", "a.pdf"});
  RunOk({"--scene", scene, "--lines", "false", "-o", "a.svg"});
  const std::string pdf = axo::test::PdfPageContent(ReadAll(work_ / "a.pdf")), svg = ReadAll(work_ / "a.svg");
  size_t pdfPolygons = 0, svgPolygons = 0;
  for (size_t at = pdf.find("h B\n"); at != std::string::npos; at = pdf.find("h B\n", at + 1)) ++pdfPolygons;
  for (size_t at = svg.find("<path "); at != std::string::npos; at = svg.find("<path ", at + 1))
    ++svgPolygons;
  EXPECT_GT(pdfPolygons, 500u);
  EXPECT_EQ(svgPolygons, pdfPolygons);
  if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
  const Raster raster = ReadPpm(work_ / "a.ppm");
  const std::vector<std::pair<std::string, int>> pages = VectorPages();
  // At the picture's size, and four times larger, where a seam between fills would show as a
  // light line through them: each pixel of the raster is compared with the page's pixel at the
  // middle of its 4 x 4 block.
  for (const int zoom : {1, 4}) {
    for (const auto& [name, dpi] : pages) {
      const std::string command = "cd '" + work_.string() + "' && pdftoppm -r " + std::to_string(dpi * zoom) +
                                  " -singlefile " + name + " page";
      ASSERT_EQ(std::system(command.c_str()), 0);
      Raster page = ReadPpm(work_ / "page.ppm");
      ASSERT_EQ(page.W, zoom * raster.W);
      ASSERT_EQ(page.H, zoom * raster.H);
      if (zoom > 1) {
        Raster sampled{raster.W, raster.H, std::vector<uint8_t>(raster.Rgb.size())};
        for (int y = 0; y < raster.H; ++y) {
          for (int x = 0; x < raster.W; ++x) {
            const std::array<int, 3> c = page.At(zoom * x + zoom / 2, zoom * y + zoom / 2);
            for (int k = 0; k < 3; ++k)
              sampled.Rgb[3 * (static_cast<size_t>(y) * raster.W + x) + k] = static_cast<uint8_t>(c[k]);
          }
        }
        page = std::move(sampled);
      }
      const Agreement agreement = Compare(raster, page, {255, 0, 0});
      EXPECT_GT(agreement.Compared, raster.W * raster.H / 10) << name << " at " << zoom;
      EXPECT_LT(agreement.Differ, agreement.Compared / 100) << name << " at " << zoom;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ShadedVectorTest,
                         testing::Values("cut-paraboloid", "linked-tori", "sphere-cylinder", "klein-sides"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

// A message or fault names the surface it comes from; the points say whose they are.
TEST_F(ShadedSceneTest, ProblemsAndPointsNameTheSurface) {
  const Result message = Run({"--scene", "cut.scene", "--z", "ln(r-10)", "-o", "m.png"});
  EXPECT_EQ(message.status, 1);
  EXPECT_EQ(message.err.rfind("surface 1: ", 0), 0u) << message.err;
  std::ofstream(work_ / "more.scene") << kCutParaboloid << "[surface]\nz = exp(800)*r\n";
  const Result fault = Run({"--scene", "more.scene", "-o", "f.png"});
  EXPECT_EQ(fault.status, 2);
  EXPECT_EQ(fault.err, "surface 3: Floating point overflow.\n");

  RunOk({"--scene", "cut.scene", "--points", "p.csv"});
  const std::vector<std::string> rows = Lines(ReadAll(work_ / "p.csv"));
  ASSERT_GT(rows.size(), 2u);
  EXPECT_EQ(rows.front(), "surface,sweep,curve,index,r,s,x,y,z");
  EXPECT_EQ(rows[1].rfind("1,1,", 0), 0u);
  EXPECT_EQ(rows.back().rfind("2,2,", 0), 0u);
}

// A turntable of a shaded scene, whose frames hold thousands of colours, is one GIF palette.
TEST_F(ShadedSceneTest, TurntableOfShadedSurfaces) {
  RunOk({"--scene", "cut.scene", "--fit", "--size", "160x120", "--turntable", "4", "-o", "t.gif"});
  int error = 0;
  GifFileType* gif = DGifOpenFileName((work_ / "t.gif").c_str(), &error);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  EXPECT_EQ(gif->ImageCount, 4);
  ASSERT_NE(gif->SColorMap, nullptr);
  EXPECT_GT(gif->SColorMap->ColorCount, 128);
  DGifCloseFile(gif, &error);
}

// The surfaces of a scene in one mesh: OBJ objects with materials of their fills beside it, PLY
// colours at the vertices, STL every triangle.
TEST_F(ShadedSceneTest, MeshesHoldEverySurface) {
  RunOk({"--scene", "cut.scene", "--mesh", "m.obj"});
  const std::string obj = ReadAll(work_ / "m.obj");
  EXPECT_EQ(obj.rfind("# axosurf scene: 2 surfaces\nmtllib m.mtl\no surface1\nusemtl surface1\n", 0), 0u)
      << obj.substr(0, 200);
  EXPECT_NE(obj.find("\no surface2\nusemtl surface2\n"), std::string::npos);
  // The first surface has 31 x 31 samples: the second's faces count on from them.
  EXPECT_NE(obj.find("\nf 962//962 973//973 974//974 963//963\n"), std::string::npos);
  const std::string mtl = ReadAll(work_ / "m.mtl");
  EXPECT_NE(mtl.find("newmtl surface2\nKd 0.752941176 0.752941176 0.752941176\n"), std::string::npos) << mtl;

  RunOk({"--scene", "cut.scene", "--mesh", "m.ply"});
  const std::string ply = ReadAll(work_ / "m.ply");
  EXPECT_NE(ply.find("element vertex 1082\n"), std::string::npos);  // 31 x 31 + 11 x 11
  EXPECT_NE(ply.find("property uchar red\n"), std::string::npos);

  RunOk({"--scene", "cut.scene", "--mesh", "m.stl"});
  const std::string stl = ReadAll(work_ / "m.stl");
  ASSERT_GE(stl.size(), 84u);
  uint32_t triangles = 0;
  std::memcpy(&triangles, stl.data() + 80, 4);
  EXPECT_EQ(triangles, 2u * (30 * 30 + 10 * 10));
}
