/*
 * Runs the built renderer as a separate process, each test in an empty working folder of its own,
 * and checks its exit status, its standard output and error, and the bytes of the files it writes.
 * Every test goes through RenderCliTest::Run, which puts launcher_ (empty unless a test sets it)
 * and then the renderer's path before the arguments, and hands the command to RunProcess. The
 * table-driven suites each feed one TEST_P, and a second INSTANTIATE_TEST_SUITE_P on the same
 * fixture adds more cases to the same test. Written pictures are read back as bytes and checked at
 * the fixed header offsets of the PNG, BMP and PPM formats.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/process_runner.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

using Result = axo::test::ProcessResult;
using axo::test::ReadAll;

// The whole file as bytes, so that headers and pixels can be checked by offset.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  const std::string text = ReadAll(path);
  return {text.begin(), text.end()};
}

// std::getline yields no empty last element after a final newline, so "a\nb\n" gives two lines and
// a one-line message gives a size of 1.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Big-endian, as PNG stores its sizes: bytes 00 00 02 EE give 750. The first byte is cast to
// uint32_t before the shift by 24 because a uint8_t promotes to int, and 0x80 << 24 does not fit a
// signed int.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}
// Little-endian, as BMP stores its sizes: bytes EE 02 00 00 give 750. Only the top byte needs the
// cast, for the same reason as in Be32.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

constexpr int kW = 750, kH = 450;
// "P6\n" is 3 bytes, "750 450\n" is 8 and "255\n" is 4, so 15 in all; the value holds only for a
// 750 x 450 picture with a maximum of 255.
constexpr size_t kPpmHeader = 15;  // "P6\n750 450\n255\n"

// Red, green, blue of a pixel of a 750 x 450 PPM file.
std::vector<int> PpmPixel(const std::vector<uint8_t>& ppm, int x, int y) {
  // Rows follow one another top to bottom, three bytes per pixel: for x = 1, y = 2 the red byte is
  // at 15 + 3 * (2 * 750 + 1) = 4518.
  const size_t at = kPpmHeader + 3 * (static_cast<size_t>(y) * kW + x);
  return {ppm[at], ppm[at + 1], ppm[at + 2]};
}

// Each test runs the renderer in an empty directory of its own.
class RenderCliTest : public axo::test::ProcessTest {
 protected:
  // The prefix names the test's temporary folders, and the ProcessTest base class makes and
  // removes them.
  RenderCliTest() : ProcessTest("axosurf_cli_") {}

  // stdoutPath: where the renderer's standard output goes instead of a file read back.
  // killAfter: a renderer still running then is killed (status -1).
  Result Run(const std::vector<std::string>& args, const char* stdoutPath = nullptr,
             std::optional<std::chrono::seconds> killAfter = std::nullopt) const {
    // The launcher comes first, so with launcher_ empty the renderer itself is argv[0].
    std::vector<std::string> command = launcher_;
    command.push_back(AXOSURF_RENDER);
    command.insert(command.end(), args.begin(), args.end());
    return axo::test::RunProcess(command, work_, base_, stdoutPath, killAfter);
  }

  // It is set only by a test that needs the renderer run under another program, such as a shell
  // that limits its memory.
  std::vector<std::string> launcher_;  // a program that runs the renderer, with its arguments
};

// ---------------------------------------------------------------- runs and summaries

struct RunCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;  // the whole of stdout
  std::string err;  // the whole of stderr; with a trailing "..." only its beginning
};
std::ostream& operator<<(std::ostream& os, const RunCase& c) {
  return os << c.name;
}

// The steps are compared as text, so the printed precision is part of what is checked: 6.28 / 50
// prints as 0.12560000000000002, and ds is half of it.
const std::string kDefaultSteps = "dr=0.12560000000000002\nds=0.062800000000000009\n";

class RenderRunTest : public RenderCliTest, public testing::WithParamInterface<RunCase> {};

TEST_P(RenderRunTest, ExitStatusSummaryAndMessage) {
  const RunCase& c = GetParam();
  const Result r = Run(c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, c.out);
  // An expectation ending in "..." checks only the start of the message, and it also requires that
  // the message be exactly one line.
  if (c.err.ends_with("...")) {
    EXPECT_TRUE(r.err.starts_with(c.err.substr(0, c.err.size() - 3))) << r.err;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
  } else {
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_TRUE(WorkFiles().empty());  // nothing was asked to be written
}

// Y2 is derived from the other edges and the 750:450 picture: by default the x edges span 14, so
// the height is 14 * 0.6 = 8.4 and y2 = -4.2 + 8.4 = 4.20. With --x1=0, --x2 10, --y1 0 the result
// is 0 + 10 * 0.6 = 6.00. With --x2=-7 the width is 0, so y2 equals y1, -4.20. In
// NegativeValueAsNextArgument, "-7" and "-4.2" are taken as values, which leaves the output at its
// default.
INSTANTIATE_TEST_SUITE_P(
    Fields, RenderRunTest,
    testing::Values(
        RunCase{"Defaults", {"--summary"}, 0, "y2=4.20\n" + kDefaultSteps + "curves=50,50\n", ""},
        RunCase{"Y2Given", {"--summary", "--y2=4.2"}, 0, "y2=4.2\n" + kDefaultSteps + "curves=50,50\n", ""},
        RunCase{"Y2GivenIsKeptAsText",
                {"--summary", "--y2", "4.2x"},
                0,
                "y2=4.2x\n" + kDefaultSteps + "curves=50,50\n",
                ""},
        RunCase{"Y2DerivedFromEdges",
                {"--summary", "--x1=0", "--x2", "10", "--y1", "0"},
                0,
                "y2=6.00\n" + kDefaultSteps + "curves=50,50\n",
                ""},
        RunCase{"NegativeValueAsNextArgument",
                {"--summary", "--x1", "-7", "--y1", "-4.2"},
                0,
                "y2=4.20\n" + kDefaultSteps + "curves=50,50\n",
                ""},
        RunCase{"LastValueWins",
                {"--summary", "--r2=1", "--r2", "6.28"},
                0,
                "y2=4.20\n" + kDefaultSteps + "curves=50,50\n",
                ""},
        RunCase{"ZeroToTen",
                {"--summary", "--r2=10", "--s1=0", "--s2=10"},
                0,
                "y2=4.20\ndr=0.20000000000000001\nds=0.20000000000000001\ncurves=51,51\n",
                ""},
        RunCase{"EvaluationMessage",
                {"--summary", "--x", "ln(3-r)"},
                1,
                "y2=4.20\n" + kDefaultSteps + "curves=24,0\n",
                "Nepřípustný argument logaritmu\n"},
        RunCase{"LastCompileMessage",
                {"--summary", "--x=sin(", "--z", "1.2.3"},
                1,
                "y2=4.20\n" + kDefaultSteps + "curves=0,0\n",
                "Chybne cislo\n"},
        RunCase{"EqualWindowEdges",
                {"--summary", "--x2=-7"},
                2,
                "y2=-4.20\ndr=0\nds=0\ncurves=0,0\n",
                "Floating point division by zero.\n"},
        RunCase{"DerivedEdgeOverflows",
                {"--summary", "--x1=-1.7e308", "--x2=1.7e308"},
                2,
                "y2=4.2\ndr=0\nds=0\ncurves=0,0\n",
                "Floating point overflow.\n"},
        RunCase{"FieldOverflows",
                {"--summary", "--r1=1e999"},
                2,
                "y2=4.20\ndr=0\nds=0\ncurves=0,0\n",
                "Floating point overflow.\n"},
        RunCase{"ZeroAngle",
                {"--summary", "--alfa", "0"},
                2,
                "y2=4.20\ndr=0\nds=0\ncurves=0,0\n",
                "Floating point division by zero.\n"},
        RunCase{"EqualRLimitsNeverEnd",
                {"--summary", "--r2", "0"},
                3,
                "y2=4.20\ndr=0\nds=0.062800000000000009\ncurves=1,0\n",
                "axosurf-render: the drawing would never end..."},
        RunCase{"EmptyR2NeverEnds",
                {"--summary", "--r2="},
                3,
                "y2=4.20\ndr=0\nds=0.062800000000000009\ncurves=1,0\n",
                "axosurf-render: the drawing would never end..."},
        RunCase{"EqualSLimitsCapThenNeverEnd",
                {"--summary", "--s2=3.14"},
                3,
                "y2=4.20\ndr=0.12560000000000002\nds=0\ncurves=50,1\n",
                "axosurf-render: the drawing would never end..."},
        RunCase{"TimeUpInsideOnePower",
                {"--summary", "--timeout", "0.2", "--x", "r+1.0000000000000002^2147483647"},
                4,
                "y2=4.20\n" + kDefaultSteps + "curves=0,0\n",
                "axosurf-render: stopped after 0.2 s\n"},
        RunCase{"TimeNotUp",
                {"--summary", "--timeout=1e3"},
                0,
                "y2=4.20\n" + kDefaultSteps + "curves=50,50\n",
                ""},
        RunCase{"NoSummary", {"--x", "ln(3-r)"}, 1, "", "Nepřípustný argument logaritmu\n"},
        RunCase{"DoubleDashEndsTheOptions",
                {"--summary", "--x2", "-7", "--"},
                2,
                "y2=-4.20\ndr=0\nds=0\ncurves=0,0\n",
                "Floating point division by zero.\n"}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- usage

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string mentions;
};
std::ostream& operator<<(std::ostream& os, const UsageCase& c) {
  return os << c.name;
}

class RenderUsageTest : public RenderCliTest, public testing::WithParamInterface<UsageCase> {};

// The --summary and --points p.csv prefix means that a refused command which went on anyway would
// print a summary or create p.csv; the test requires that neither happens.
TEST_P(RenderUsageTest, RefusesWithStatus64AndWritesNothing) {
  const UsageCase& c = GetParam();
  std::vector<std::string> args{"--summary", "--points", "p.csv"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Result r = Run(args);
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  EXPECT_TRUE(WorkFiles().empty());
}

// The font cases name a file that is missing, one that is empty and one that is a program. Each
// must be refused with status 64 and the file's name in the message.
INSTANTIATE_TEST_SUITE_P(
    Options, RenderUsageTest,
    testing::Values(
        UsageCase{"UnknownOption", {"--bogus=1"}, "'--bogus=1'"},
        UsageCase{"UnknownShortOption", {"-x"}, "'-x'"},
        UsageCase{"MissingValue", {"--x1"}, "'--x1' needs a value"},
        UsageCase{"UnknownPictureType", {"-o", "pic.jpg"}, "pic.jpg"},
        UsageCase{"PictureNameWithoutType", {"--output=png"}, "'png'"},
        UsageCase{"EmptyPictureName", {"-o", ""}, "does not end in"},
        UsageCase{"StrayArgument", {"stray"}, "'stray'"},
        UsageCase{"FlagWithValue", {"--summary=yes"}, "takes no value"},
        UsageCase{"ZeroTimeout", {"--timeout", "0"}, "above 0, not '0'"},
        UsageCase{"NegativeTimeout", {"--timeout=-1"}, "above 0, not '-1'"},
        UsageCase{"EmptyTimeout", {"--timeout="}, "above 0, not ''"},
        UsageCase{"TimeoutWithUnit", {"--timeout", "2s"}, "above 0, not '2s'"},
        UsageCase{"InfiniteTimeout", {"--timeout", "inf"}, "above 0, not 'inf'"},
        UsageCase{"MissingTimeout", {"--timeout"}, "needs a value"},
        UsageCase{"OperandAfterDoubleDash", {"--", "x"}, "unexpected argument 'x'"},
        UsageCase{"OptionAfterDoubleDash", {"--", "--hidden"}, "unexpected argument '--hidden'"},
        UsageCase{"UnknownAxes", {"--axes", "cube"}, "--axes: invalid value 'cube' (none, box or frame)"},
        UsageCase{"ZeroTicks", {"--ticks", "0"}, "ticks: invalid value '0'"},
        UsageCase{"MissingFont", {"--title", "T", "--font", "missing.ttf"}, "missing.ttf"},
        UsageCase{"EmptyFont", {"--axes", "box", "--font", "/dev/null"}, "/dev/null"},
        UsageCase{"ProgramAsFont", {"--colorbar", "--font", AXOSURF_RENDER}, AXOSURF_RENDER}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST_F(RenderCliTest, HelpNamesEveryOptionAndStatus) {
  const Result r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("Usage: axosurf-render")) << r.out;
  // The trailing space after "--x " keeps it from matching "--x1". The "\n  4 "-style entries look
  // for exit statuses listed at the start of an indented line.
  for (const char* text :
       {"--x ",      "--y ",       "--z ",      "--r1",   "--r2",    "--s1",         "--s2",     "--x1",
        "--x2",      "--y1",       "--y2",      "--alfa", "--beta",  "-o, --output", "--points", "--summary",
        "--timeout", "-h, --help", "--version", "\n  4 ", "\n  64 ", "\n  73 "}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
  // -h must print exactly the same text as --help.
  EXPECT_EQ(Run({"-h"}).out, r.out);
}

// Standard output on a full device: the lost summary (or help) is an error, not a success.
TEST_F(RenderCliTest, LostStandardOutputIsAnError) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--summary"}, {"--help"}}) {
    // Writes to /dev/full fail with no space left. The test sends standard output there to check
    // that a failed summary or help is reported, not ignored.
    const Result r = Run(args, "/dev/full");
    EXPECT_EQ(r.status, 73);
    EXPECT_NE(r.err.find("cannot write to standard output"), std::string::npos) << r.err;
  }
}

// Memory running out (here the address space is too small for the largest picture) ends with
// one line and status 70, not with an abort.
TEST_F(RenderCliTest, OutOfMemoryIsStatus70) {
#ifdef AXOSURF_RENDER_SANITIZED
  GTEST_SKIP() << "the sanitizers' runtime needs more address space than the limit leaves";
#endif
  // In sh -c the first word after the script becomes $0, so the renderer's path, which Run appends
  // next, is exec'd as "$0" with the rest of the arguments as "$@", under the address-space limit
  // set by ulimit -v.
  launcher_ = {"/bin/sh", "-c", "ulimit -v 150000 && exec \"$0\" \"$@\""};
  // 8192 x 8192 is 67,108,864 pixels, the largest size --size accepts.
  const Result r = Run({"--size", "8192x8192", "-o", "big.png"});
  EXPECT_EQ(r.status, 70);
  EXPECT_EQ(r.err, "axosurf-render: out of memory\n");
  // Running out of memory must not leave a partly written big.png behind.
  EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(RenderCliTest, Version) {
  const Result r = Run({"--version"});
  EXPECT_EQ(r.status, 0);
  // AXOSURF_VERSION comes from the build, so the test follows whatever version is built.
  EXPECT_EQ(r.out, std::string("axosurf-render ") + AXOSURF_VERSION + "\n");
}

// ---------------------------------------------------------------- files

TEST_F(RenderCliTest, PngHeader) {
  // With no other options the run draws at the default 750 x 450.
  ASSERT_EQ(Run({"-o", "pic.png"}).status, 0);
  const std::vector<uint8_t> png = ReadBytes(work_ / "pic.png");
  // An 8-byte signature plus the IHDR chunk (4-byte length, 4-byte type, 13 bytes of data, 4-byte
  // CRC) makes 33 bytes, so every offset read below is inside the file.
  ASSERT_GT(png.size(), 33u);
  const std::vector<uint8_t> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
  // After the signature come the chunk's length at 8 and its type at 12, then the width at 16 and
  // the height at 20.
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(Be32(png, 16), static_cast<uint32_t>(kW));
  EXPECT_EQ(Be32(png, 20), static_cast<uint32_t>(kH));
  EXPECT_EQ(png[24], 1);  // red on white: two palette entries
  EXPECT_EQ(png[25], 3);  // palette
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"pic.png"});
}

// The BMP and the PPM hold the same whole picture, last row and column included.
TEST_F(RenderCliTest, BmpAndPpmHoldTheSamePicture) {
  // The ending in capitals must still be taken as BMP, and --summary alongside must not change the
  // file.
  ASSERT_EQ(Run({"--output=Pic.BMP", "--summary"}).status, 0);
  ASSERT_EQ(Run({"-o", "pic.ppm"}).status, 0);
  const std::vector<uint8_t> bmp = ReadBytes(work_ / "Pic.BMP");
  const std::vector<uint8_t> ppm = ReadBytes(work_ / "pic.ppm");
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + kPpmHeader), "P6\n750 450\n255\n");
  ASSERT_EQ(ppm.size(), kPpmHeader + 3u * kW * kH);
  const size_t row = 2252;  // 2250 bytes of pixels, padded to a multiple of 4
  // The file is a 54-byte header followed by 450 padded rows, with no palette.
  ASSERT_EQ(bmp.size(), 54 + row * kH);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Le32(bmp, 18), static_cast<uint32_t>(kW));
  EXPECT_EQ(Le32(bmp, 22), static_cast<uint32_t>(kH));
  // 24 bits per pixel.
  EXPECT_EQ(bmp[28], 24);
  bool same = true;
  // BMP keeps its rows bottom to top and each pixel as blue, green, red, so the loop reverses
  // both. The "&& same" in the outer condition stops it at the first row that differs.
  for (int y = 0; y < kH && same; ++y) {
    for (int x = 0; x < kW; ++x) {
      // For y = 0 the row is the last in the file, at 54 + 2252 * 449 = 1011202.
      const size_t at = 54 + row * (kH - 1 - y) + 3 * x;
      same = same && PpmPixel(ppm, x, y) == std::vector<int>{bmp[at + 2], bmp[at + 1], bmp[at]};
    }
  }
  EXPECT_TRUE(same);
  EXPECT_EQ(PpmPixel(ppm, 468, 243), (std::vector<int>{255, 0, 0}));  // r = 0, s = 3.14
  // The white corners show that the first and the last row and column were written, not left out
  // or cut off.
  EXPECT_EQ(PpmPixel(ppm, 0, 0), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(PpmPixel(ppm, kW - 1, kH - 1), (std::vector<int>{255, 255, 255}));
}

// The picture is written as far as the drawing got.
TEST_F(RenderCliTest, PictureOfAnUnfinishedDrawing) {
  // The statuses 0 to 4 are those the run tests give for a full run, an evaluation message, an
  // arithmetic fault, an endless drawing and a timeout, here each with a picture written.
  ASSERT_EQ(Run({"-o", "full.ppm"}).status, 0);
  ASSERT_EQ(Run({"-o", "message.ppm", "--x", "ln(3-r)"}).status, 1);
  ASSERT_EQ(Run({"-o", "fault.ppm", "--x2", "-7"}).status, 2);
  ASSERT_EQ(Run({"-o", "endless.ppm", "--r2", "0"}).status, 3);
  // The curve of r = 0 is quick; from there each sample multiplies millions of times more.
  ASSERT_EQ(Run({"-o", "timeup.ppm", "--timeout", "0.5", "--x", "r+1.0000000000000002^(2000000*r)"}).status,
            4);
  const int full = axo::test::RedPixelsOfPpm(ReadBytes(work_ / "full.ppm"));
  const int message = axo::test::RedPixelsOfPpm(ReadBytes(work_ / "message.ppm"));
  const int endless = axo::test::RedPixelsOfPpm(ReadBytes(work_ / "endless.ppm"));
  const int timeUp = axo::test::RedPixelsOfPpm(ReadBytes(work_ / "timeup.ppm"));
  EXPECT_GT(message, 0);
  EXPECT_LT(message, full);
  EXPECT_GT(endless, 0);
  // The endless drawing stops after its first curve, so it has fewer red pixels than the run that
  // stopped after 24 curves.
  EXPECT_LT(endless, message);
  EXPECT_GT(timeUp, 0);
  EXPECT_LT(timeUp, full);
  const std::vector<uint8_t> fault = ReadBytes(work_ / "fault.ppm");
  // With equal window edges nothing is drawn, but the picture is still written at full size and
  // all white.
  EXPECT_EQ(fault.size(), kPpmHeader + 3u * kW * kH);
  EXPECT_TRUE(std::all_of(fault.begin() + kPpmHeader, fault.end(), [](uint8_t b) { return b == 255; }));
}

// A surface quick to evaluate whose cells each cover much of the picture: without a limit its
// hidden lines take minutes. The limit stops them as it stops a long evaluation, in a still
// picture and in the frames of a turntable (which then writes no animation).
struct TimeUpCase {
  const char* name;
  std::vector<std::string> args;
  const char* unwritten;  // a file that must not be there afterwards, if any
};
std::ostream& operator<<(std::ostream& os, const TimeUpCase& c) {
  return os << c.name;
}

class RenderTimeUpTest : public RenderCliTest, public testing::WithParamInterface<TimeUpCase> {};

TEST_P(RenderTimeUpTest, TimeLimitStopsTheHiddenLines) {
  // Large multipliers make every cell of the surface span much of the picture, so the hidden-line
  // work, not the evaluation, is what runs into the 2 s limit.
  std::vector<std::string> args{"--x",      "sin(997*r*s)*7",  "--y",      "cos(991*r+s)*7",
                                "--z",      "sin(1013*s*r)*4", "--curves", "800",
                                "--hidden", "--timeout",       "2"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  // The 60 s kill keeps a renderer that ignores its limit from hanging the test run; such a run
  // ends with status -1 and fails.
  const Result r = Run(args, nullptr, std::chrono::seconds(60));
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "axosurf-render: stopped after 2 s\n");
  // A turntable stopped by the limit must leave no .gif. A still picture has no such check.
  if (GetParam().unwritten != nullptr) EXPECT_FALSE(fs::exists(work_ / GetParam().unwritten));
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, RenderTimeUpTest,
    testing::Values(TimeUpCase{"Picture", {"--size", "2000x1500", "-o", "a.png"}, nullptr},
                    TimeUpCase{"FittedPicture", {"--fit", "--size", "2000x1500", "-o", "a.png"}, nullptr},
                    TimeUpCase{"Turntable", {"--turntable", "20", "-o", "t.gif"}, "t.gif"},
                    TimeUpCase{"FittedTurntable", {"--fit", "--turntable", "20", "-o", "t.gif"}, "t.gif"}),
    [](const testing::TestParamInfo<TimeUpCase>& info) { return std::string(info.param.name); });

TEST_F(RenderCliTest, PointsOfEveryEvaluatedSample) {
  ASSERT_EQ(Run({"--points", "all.csv"}).status, 0);
  const std::vector<std::string> all = Lines(ReadAll(work_ / "all.csv"));
  ASSERT_EQ(all.size(), 5001u);
  EXPECT_EQ(all[0], "sweep,curve,index,r,s,x,y,z");
  EXPECT_EQ(all[1], "1,0,0,0,3.1400000000000001,0,2.0000025365449208,0.0031853058329736565");
  EXPECT_TRUE(all[2500].starts_with("1,49,49,6.15440000000000")) << all[2500];
  EXPECT_TRUE(all[2501].starts_with("2,0,0,0,3.1400000000000001,")) << all[2501];
  EXPECT_TRUE(all[5000].starts_with("2,49,49,")) << all[5000];

  // The evaluation message comes after 24 curves of the first sweep, matching curves=24,0 in the
  // summary. Their 24 x 50 samples are still written, the last being curve 23, index 49.
  ASSERT_EQ(Run({"--points", "part.csv", "--x", "ln(3-r)"}).status, 1);
  const std::vector<std::string> part = Lines(ReadAll(work_ / "part.csv"));
  ASSERT_EQ(part.size(), 1u + 24 * 50);
  EXPECT_TRUE(part.back().starts_with("1,23,49,")) << part.back();
}

struct UnwritableCase {
  const char* name;
  std::vector<std::string> args;
  std::string named;  // the file that stderr names
};
std::ostream& operator<<(std::ostream& os, const UnwritableCase& c) {
  return os << c.name;
}

class RenderUnwritableTest : public RenderCliTest, public testing::WithParamInterface<UnwritableCase> {
 protected:
  // Both links point at /dev/full, so writing through them fails with the disk full while opening
  // them succeeds.
  RenderUnwritableTest() {
    fs::create_symlink("/dev/full", work_ / "full.png");
    fs::create_symlink("/dev/full", work_ / "full.csv");
  }
};

TEST_P(RenderUnwritableTest, ExitsWith73NamingTheFile) {
  const UnwritableCase& c = GetParam();
  std::vector<std::string> args{"--summary"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Result r = Run(args);
  // The file's failure must not lose the summary, which is still printed in full on standard
  // output.
  EXPECT_EQ(r.status, 73);
  EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "y2=4.20\n" + kDefaultSteps + "curves=50,50\n");
}

// The names in the messages are matched with their quotes. The full-disk cases also expect ": "
// after the name, followed by the system's reason.
INSTANTIATE_TEST_SUITE_P(
    Files, RenderUnwritableTest,
    testing::Values(
        UnwritableCase{"PictureInMissingFolder", {"-o", "missing/pic.png"}, "\"missing/pic.png\""},
        UnwritableCase{"PointsInMissingFolder", {"--points", "missing/p.csv"}, "\"missing/p.csv\""},
        UnwritableCase{"PictureOnFullDisk", {"-o", "full.png"}, "\"full.png\": "},
        UnwritableCase{"PointsOnFullDisk", {"--points", "full.csv"}, "\"full.csv\": "}),
    [](const testing::TestParamInfo<UnwritableCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- interrupted runs

// A run ended by a signal while it writes a large points file leaves the file it was to replace
// as it was and no temporary file, and ends as the signal ends a process.
class InterruptedRunTest : public RenderCliTest, public testing::WithParamInterface<int> {};

// The run is started rather than waited for, so that the signal can arrive in the middle of
// writing.
TEST_P(InterruptedRunTest, LeavesNoTemporaryFile) {
  const int signal = GetParam();
  // p.csv already holds "old", so an interrupted replacement would show up as changed contents.
  std::ofstream(work_ / "p.csv") << "old";
  std::vector<std::string> command = launcher_;
  // 800 curves make the points file large enough that its writing is still going on when the
  // signal arrives.
  for (const char* arg : {AXOSURF_RENDER, "--curves", "800", "--points", "p.csv"}) command.push_back(arg);
  const pid_t pid = axo::test::StartProcess(command, work_, base_);
  ASSERT_NE(pid, 0);
  // Its temporary file beside p.csv shows that the writing has begun.
  bool writing = false;
  // The working folder is polled every 5 ms for at most 6000 rounds, about 30 s. The first name
  // besides p.csv is taken as the temporary file.
  for (int k = 0; k < 6000 && !writing; ++k) {
    writing = WorkFiles().size() > 1;
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, signal);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  // The checks come only after kill and waitpid, so a failing assertion never leaves the process
  // running or unreaped.
  ASSERT_TRUE(writing) << "no temporary file appeared";
  // The renderer must end by the signal itself, not by exit() with some status.
  ASSERT_TRUE(WIFSIGNALED(wstatus)) << "exit status " << WEXITSTATUS(wstatus);
  EXPECT_EQ(WTERMSIG(wstatus), signal);
  // After the interruption only p.csv is left, with its old contents.
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"p.csv"});
  EXPECT_EQ(ReadAll(work_ / "p.csv"), "old");
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRunTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           // sigabbrev_np gives the name without "SIG", such as "INT", which
                           // becomes the test's suffix.
                           return std::string(sigabbrev_np(info.param));
                         });

// ---------------------------------------------------------------- one file named twice

struct TwiceCase {
  const char* name;
  std::vector<std::string> args;
  std::string err;  // the line on stderr after "axosurf-render: "
};
std::ostream& operator<<(std::ostream& os, const TwiceCase& c) {
  return os << c.name;
}

class FileNamedTwiceTest : public RenderCliTest, public testing::WithParamInterface<TwiceCase> {
 protected:
  // The folder gets a scene, a subfolder for paths through "..", a symbolic and a hard link to the
  // scene, and a link to a file that does not exist, so that one file can be named in several
  // ways.
  FileNamedTwiceTest() {
    std::ofstream(work_ / "u.scene") << "alfa = 45\n";
    fs::create_directory(work_ / "sub");
    fs::create_symlink("u.scene", work_ / "link.scene");
    fs::create_symlink("new.png", work_ / "dangling.png");
    fs::create_hard_link(work_ / "u.scene", work_ / "hard.csv");
  }

  // Every name in the working folder with what it holds (a link as what it points to).
  std::vector<std::string> Snapshot() const {
    // The snapshot is compared before and after a run to show that no file was written, removed or
    // changed.
    std::vector<std::string> files;
    for (const std::string& name : WorkFiles()) {
      const fs::path path = work_ / name;
      // is_symlink is asked first because is_directory follows links. A link is recorded by its
      // target, so a dangling link is never read.
      const std::string held = fs::is_symlink(path)     ? "-> " + fs::read_symlink(path).string()
                               : fs::is_directory(path) ? std::string("a folder")
                                                        : ReadAll(path);
      files.push_back(name + ": " + held);
    }
    return files;
  }
};

// One output would replace another output or the scene: nothing is drawn or written.
TEST_P(FileNamedTwiceTest, IsRefusedAndEveryFileStays) {
  // The snapshot is taken after the fixture has built the folder, so the links and the hard link
  // count as files that must stay.
  const std::vector<std::string> before = Snapshot();
  const Result r = Run(GetParam().args);
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.err, "axosurf-render: " + GetParam().err + "\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Snapshot(), before);
}

// The same spelling gives "both name the file"; different spellings give each in parentheses. The
// two options appear in the same order whichever comes first on the command line, as
// ThroughAFolder and SymbolicLink show.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNamedTwiceTest,
    testing::Values(
        TwiceCase{"SceneAsPoints",
                  {"--scene", "u.scene", "--points", "u.scene"},
                  "options --points and --scene both name the file 'u.scene'"},
        TwiceCase{"PictureAsPoints",
                  {"-o", "same.png", "--points", "same.png", "--summary"},
                  "options --output and --points both name the file 'same.png'"},
        TwiceCase{"PictureAsSavedScene",
                  {"-o", "x.png", "--save-scene", "x.png"},
                  "options --output and --save-scene both name the file 'x.png'"},
        TwiceCase{"OtherSpelling",
                  {"--output=./a.png", "--points", "a.png"},
                  "options --output ('./a.png') and --points ('a.png') name the same file"},
        TwiceCase{"ThroughAFolder",
                  {"--save-scene", "a.png", "-o", "sub/../a.png"},
                  "options --output ('sub/../a.png') and --save-scene ('a.png') name the same file"},
        TwiceCase{"SymbolicLink",
                  {"--scene", "link.scene", "--points", "u.scene"},
                  "options --points ('u.scene') and --scene ('link.scene') name the same file"},
        TwiceCase{"DanglingLinkAndItsTarget",
                  {"-o", "dangling.png", "--points", "new.png"},
                  "options --output ('dangling.png') and --points ('new.png') name the same file"},
        TwiceCase{"HardLink",
                  {"--scene", "u.scene", "--points", "hard.csv"},
                  "options --points ('hard.csv') and --scene ('u.scene') name the same file"}),
    [](const testing::TestParamInfo<TwiceCase>& info) { return std::string(info.param.name); });

// A scene saved over the one it was read from is an update; a device loses nothing written twice.
TEST_F(RenderCliTest, SceneSavedOverItselfAndADeviceNamedTwice) {
  // The scene is read and saved over itself through another spelling, ./u.scene. This is allowed,
  // unlike the cases above.
  std::ofstream(work_ / "u.scene") << "alfa = 45\n";
  const Result update = Run({"--scene", "u.scene", "--beta", "10", "--save-scene", "./u.scene"});
  EXPECT_EQ(update.status, 0) << update.err;
  const std::string scene = ReadAll(work_ / "u.scene");
  // The leading "\n" means each setting must be a whole line and not the scene's first one.
  EXPECT_NE(scene.find("\nalfa = 45\n"), std::string::npos) << scene;
  EXPECT_NE(scene.find("\nbeta = 10\n"), std::string::npos) << scene;
  // /dev/null given as two outputs is accepted, and nothing lands in the working folder.
  const Result discarded = Run({"--points", "/dev/null", "--save-scene", "/dev/null"});
  EXPECT_EQ(discarded.status, 0) << discarded.err;
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"u.scene"});
}

// ---------------------------------------------------------------- picture options

INSTANTIATE_TEST_SUITE_P(
    PictureOptions, RenderRunTest,
    testing::Values(RunCase{"FiftyCurvesAreTheDefault",
                            {"--summary", "--curves", "50"},
                            0,
                            "y2=4.20\n" + kDefaultSteps + "curves=50,50\n",
                            ""},
                    RunCase{"HiddenLinesSummarySameAsPlain",
                            {"--summary", "--hidden", "--hidden-color=cccccc"},
                            0,
                            "y2=4.20\n" + kDefaultSteps + "curves=50,50\n",
                            ""},
                    RunCase{"SizeDerivesTheUpperEdge",
                            {"--summary", "--size", "300x200", "--curves=10,25"},
                            0,
                            "y2=5.13\ndr=0.628\nds=0.12560000000000002\ncurves=11,25\n",
                            ""},
                    RunCase{"BothEndsTakeEveryValue",
                            {"--summary", "--both-ends", "--curves", "4,3", "--r1", "6.28", "--r2", "0"},
                            0,
                            "y2=4.20\ndr=-1.5700000000000001\nds=1.0466666666666666\ncurves=5,4\n",
                            ""},
                    RunCase{"OneReversedStepNeverEnds",
                            {"--summary", "--curves", "1", "--r1", "6.28", "--r2", "0"},
                            3,
                            "y2=4.20\ndr=-6.2800000000000002\nds=3.1400000000000001\ncurves=1,0\n",
                            "axosurf-render: the drawing would never end..."},
                    RunCase{"HiddenMessage",
                            {"--summary", "--hidden", "--x", "ln(3-r)"},
                            1,
                            "y2=4.20\n" + kDefaultSteps + "curves=24,0\n",
                            "Nepřípustný argument logaritmu\n"}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// Sizes of 16 to 8192 pixels a side and 800 curves are accepted elsewhere, so 15, 8193 and 801 are
// the values just outside those bounds.
INSTANTIATE_TEST_SUITE_P(
    PictureOptions, RenderUsageTest,
    testing::Values(UsageCase{"SizeTooSmall", {"--size", "15x100"}, "--size: invalid value '15x100'"},
                    UsageCase{"SizeTooLarge", {"--size=100x8193"}, "--size: invalid value"},
                    UsageCase{"SizeMalformed", {"--size", "100"}, "--size: invalid value"},
                    UsageCase{"CurvesZero", {"--curves", "0"}, "--curves: invalid value '0'"},
                    UsageCase{"CurvesTooMany", {"--curves", "50,801"}, "--curves: invalid value"},
                    UsageCase{"ColorName", {"--color", "red"}, "--color: invalid value 'red'"},
                    UsageCase{"BackgroundShort", {"--background", "fff"}, "--background: invalid value"},
                    UsageCase{"HiddenColorMissing", {"--hidden-color"}, "'--hidden-color' needs a value"},
                    UsageCase{"HiddenWithValue", {"--hidden=true"}, "'--hidden' takes no value"},
                    UsageCase{"FitWithValue", {"--fit=1"}, "'--fit' takes no value"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST_F(RenderCliTest, HelpNamesThePictureOptions) {
  const std::string help = Run({"--help"}).out;
  // The trailing spaces keep "--hidden " and "--fit " from matching only the start of a longer
  // option.
  for (const char* text : {"--size WxH", "--curves N", "--hidden ", "--hidden-color RRGGBB", "--color RRGGBB",
                           "--background RRGGBB", "--fit ", "--both-ends", "window=x1,x2,y1,y2"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
}

// The printed window, typed in, draws the fitted picture; colours and size as asked.
TEST_F(RenderCliTest, FittedWindowTypedDrawsTheSamePicture) {
  const std::vector<std::string> common{"--size", "200x100",      "--hidden", "--color",
                                        "0000ff", "--background", "ffff00"};
  std::vector<std::string> fit = common;
  // --summary with --fit prints the chosen window, which is typed back in below.
  fit.insert(fit.end(), {"--fit", "--x1=99", "--summary", "-o", "fit.ppm"});
  const Result r = Run(fit);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  // The expected lines are window, y2, dr, ds and curves.
  ASSERT_EQ(lines.size(), 5u) << r.out;
  ASSERT_TRUE(lines[0].starts_with("window=")) << lines[0];
  // The printed y2 must be the window's last edge, as text.
  EXPECT_EQ(lines[1], "y2=" + lines[0].substr(lines[0].rfind(',') + 1));
  std::vector<std::string> edges;
  // substr(7) skips "window=", leaving x1,x2,y1,y2.
  std::istringstream window(lines[0].substr(7));
  for (std::string edge; std::getline(window, edge, ',');) edges.push_back(edge);
  ASSERT_EQ(edges.size(), 4u);
  std::vector<std::string> typed = common;
  typed.insert(typed.end(),
               {"--x1", edges[0], "--x2", edges[1], "--y1", edges[2], "--y2", edges[3], "-o", "typed.ppm"});
  ASSERT_EQ(Run(typed).status, 0);
  const std::vector<uint8_t> a = ReadBytes(work_ / "fit.ppm"), b = ReadBytes(work_ / "typed.ppm");
  // Typing the printed edges must give the same bytes, header and pixels alike.
  EXPECT_TRUE(a == b);
  ASSERT_EQ(std::string(a.begin(), a.begin() + 15), "P6\n200 100\n255\n");
  int blue = 0, yellow = 0;
  for (size_t at = 15; at + 2 < a.size(); at += 3) {
    blue += a[at] == 0 && a[at + 1] == 0 && a[at + 2] == 255;
    yellow += a[at] == 255 && a[at + 1] == 255 && a[at + 2] == 0;
  }
  EXPECT_GT(blue, 500);
  // Every pixel is either the line colour or the background, so no other colour, such as a blend,
  // appears.
  EXPECT_EQ(blue + yellow, 200 * 100);
}

// The points file is the same with hidden lines; the picture only loses pixels.
TEST_F(RenderCliTest, HiddenLinesKeepThePointsAndRemovePixels) {
  ASSERT_EQ(Run({"--points", "plain.csv", "-o", "plain.ppm"}).status, 0);
  ASSERT_EQ(Run({"--hidden", "--points", "hidden.csv", "-o", "hidden.ppm"}).status, 0);
  // Hidden-line removal must not change which samples are evaluated or written.
  EXPECT_EQ(ReadAll(work_ / "plain.csv"), ReadAll(work_ / "hidden.csv"));
  const std::vector<uint8_t> plain = ReadBytes(work_ / "plain.ppm"), hidden = ReadBytes(work_ / "hidden.ppm");
  const int plainRed = axo::test::RedPixelsOfPpm(plain), hiddenRed = axo::test::RedPixelsOfPpm(hidden);
  // The bounds are loose: hiding must remove more than a tenth of the red pixels but keep more
  // than a third.
  EXPECT_LT(hiddenRed, plainRed * 9 / 10);
  EXPECT_GT(hiddenRed, plainRed / 3);
}

}  // namespace
