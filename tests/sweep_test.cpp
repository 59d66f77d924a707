#include "sweep/sweep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/fp_fault.h"
#include "tests/fault_expect.h"
#include "tests/test_support.h"
#include "view/draw3d.h"

namespace axo {
namespace {

using test::Expand;

// Records what the sweep tells its host.
class RecordingHost : public SweepHost {
 public:
  void ShowView() override { ++shows; }
  void RepaintImage() override { ++repaints; }
  void ProcessMessages() override {
    ++processed;
    if (onProcess) onProcess();
  }
  void ShowMessage(const std::string& message) override { messages.push_back(message); }
  void SampleTaken(const SampleInfo& sample) override { samples.push_back(sample); }
  void CurveDrawn(int sweep, int curve) override {
    std::vector<int>& counts = sweep == 1 ? curveSizes1 : curveSizes2;
    if (curve != static_cast<int>(counts.size())) curvesOutOfOrder = true;
    int n = 0;
    for (const SampleInfo& s : samples) n += s.Sweep == sweep && s.Curve == curve;
    counts.push_back(n);
  }
  bool ContinueEndless() override {
    ++endlessAsked;
    return endlessAsked <= endlessPasses;
  }

  int shows = 0, repaints = 0, processed = 0, endlessAsked = 0;
  bool curvesOutOfOrder = false;  // a curve came with another number than its place in its sweep
  int endlessPasses = 0;          // how often ContinueEndless says go on
  std::function<void()> onProcess;
  std::vector<std::string> messages;
  std::vector<SampleInfo> samples;
  std::vector<int> curveSizes1, curveSizes2;  // samples of each drawn curve
};

std::unique_ptr<TDraw3D> NewView() {
  auto view = std::make_unique<TDraw3D>();
  view->InitImage(750, 450);
  view->ClearImage(255, 255, 255);
  return view;
}

// The picture bytes without the row padding.
std::vector<uint8_t> Pixels(const TDraw3D& view) {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < view.ImageHeight(); ++y) {
    const uint8_t* row = view.ScanLine(y);
    out.insert(out.end(), row, row + 3 * view.ImageWidth());
  }
  return out;
}

// Red, green, blue of one pixel.
std::vector<int> Rgb(const TDraw3D& view, int32_t x, int32_t y) {
  const uint8_t* p = view.ScanLine(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

uint64_t Fnv1a64(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

// ---------------------------------------------------------------- curve counts

struct CountCase {
  const char* name;
  std::function<void(FieldTexts&)> edit;
  SweepOutcome outcome;
  std::vector<int> curves1;  // samples of each curve of the first sweep (run-length: count, size)
  std::vector<int> curves2;
  std::string message;
  int endlessPasses = 0;
};
std::ostream& operator<<(std::ostream& os, const CountCase& c) {
  return os << c.name;
}

class SweepCountTest : public testing::TestWithParam<CountCase> {};

TEST_P(SweepCountTest, DrawsTheExpectedCurves) {
  const CountCase& c = GetParam();
  FieldTexts fields;
  c.edit(fields);
  auto view = NewView();
  RecordingHost host;
  host.endlessPasses = c.endlessPasses;
  EXPECT_EQ(Plocha(*view, fields, host), c.outcome);
  EXPECT_EQ(host.curveSizes1, Expand(c.curves1));
  EXPECT_EQ(host.curveSizes2, Expand(c.curves2));
  EXPECT_FALSE(host.curvesOutOfOrder);  // each sweep numbers its curves from 0
  if (c.message.empty()) {
    EXPECT_TRUE(host.messages.empty());
  } else {
    EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
  }
  // Repaint and message handling once per drawn curve, and nothing more.
  const int drawn = static_cast<int>(host.curveSizes1.size() + host.curveSizes2.size());
  EXPECT_EQ(host.repaints, drawn);
  EXPECT_EQ(host.processed, drawn);
  EXPECT_EQ(host.shows, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, SweepCountTest,
    testing::Values(
        CountCase{"Defaults", [](FieldTexts&) {}, SweepOutcome::Completed, {50, 50}, {50, 50}, ""},
        CountCase{"ZeroToTen",
                  [](FieldTexts& f) { f.R1 = "0", f.R2 = "10", f.S1 = "0", f.S2 = "10"; },
                  SweepOutcome::Completed,
                  {51, 51},
                  {51, 51},
                  ""},
        CountCase{"SReversed",
                  [](FieldTexts& f) { f.S1 = "6.28", f.S2 = "3.14"; },
                  SweepOutcome::Completed,
                  {50, 1},
                  {1, 50},
                  ""},
        CountCase{"RReversed",
                  [](FieldTexts& f) { f.R1 = "6.28", f.R2 = "0"; },
                  SweepOutcome::Completed,
                  {1, 50},
                  {50, 1},
                  ""},
        CountCase{"BothReversed",
                  [](FieldTexts& f) { f.R1 = "6.28", f.R2 = "0", f.S1 = "6.28", f.S2 = "3.14"; },
                  SweepOutcome::Completed,
                  {1, 1},
                  {1, 1},
                  ""},
        CountCase{"LogarithmFailsInCurve25",
                  [](FieldTexts& f) { f.RovX = "ln(3-r)"; },
                  SweepOutcome::EvalMessage,
                  {24, 50},
                  {},
                  "Nepřípustný argument logaritmu"},
        // x is evaluated before y, y before z: the first failing one speaks.
        CountCase{"YFailsBeforeZ",
                  [](FieldTexts& f) { f.RovY = "sqrt(0-1)", f.RovZ = "ln(0)"; },
                  SweepOutcome::EvalMessage,
                  {},
                  {},
                  "Záporný argument odmocniny"},
        CountCase{"XFailsBeforeY",
                  [](FieldTexts& f) { f.RovX = "ln(0)", f.RovY = "sqrt(0-1)"; },
                  SweepOutcome::EvalMessage,
                  {},
                  {},
                  "Nepřípustný argument logaritmu"},
        // The inner parameter never moves: each curve ends when CurvePoints is full, and
        // the second sweep's outer parameter never moves either.
        CountCase{"EqualSLimitsCapCurves",
                  [](FieldTexts& f) { f.S1 = "3.14", f.S2 = "3.14"; },
                  SweepOutcome::StoppedEndless,
                  {50, 801},
                  {1, 50},
                  ""},
        CountCase{"EqualRLimitsStopEndless",
                  [](FieldTexts& f) { f.R2 = "0"; },
                  SweepOutcome::StoppedEndless,
                  {1, 50},
                  {},
                  ""},
        CountCase{"EmptyR2NextToZeroIsEndless",
                  [](FieldTexts& f) { f.R2 = ""; },
                  SweepOutcome::StoppedEndless,
                  {1, 50},
                  {},
                  ""},
        // A step too small for a double becomes 0: the inner loop is capped, the outer one stalls.
        CountCase{"OuterStepUnderflowsToZero",
                  [](FieldTexts& f) { f.R1 = "0", f.R2 = "1e-322"; },
                  SweepOutcome::StoppedEndless,
                  {1, 50},
                  {},
                  ""},
        CountCase{"InnerStepUnderflowsToZero",
                  [](FieldTexts& f) { f.S1 = "0", f.S2 = "1e-322"; },
                  SweepOutcome::StoppedEndless,
                  {50, 801},
                  {1, 50},
                  ""},
        // A window of the whole double range still draws every curve (all near the centre).
        CountCase{"WindowOfTheWholeDoubleRange",
                  [](FieldTexts& f) { f.X1 = "-1e308", f.X2 = "1e308", f.Y1 = "-1e308", f.Y2 = "1e308"; },
                  SweepOutcome::Completed,
                  {50, 50},
                  {50, 50},
                  ""},
        CountCase{"EndlessGoesOnWhileTheHostSaysSo",
                  [](FieldTexts& f) { f.R2 = "0"; },
                  SweepOutcome::StoppedEndless,
                  {4, 50},
                  {},
                  "",
                  3}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST(SweepTest, DefaultStepsAndParameterValues) {
  auto view = NewView();
  RecordingHost host;
  ASSERT_EQ(Plocha(*view, FieldTexts{}, host), SweepOutcome::Completed);
  EXPECT_EQ(view->DR, 0.12560000000000002);
  EXPECT_EQ(view->DS, 0.06280000000000001);
  ASSERT_EQ(host.samples.size(), 5000u);
  // The first sweep's last curve lies near r = 6.1544 and its samples end near s = 6.2172;
  // the limits themselves overshoot and are not drawn.
  const SampleInfo& last1 = host.samples[2499];
  EXPECT_EQ(last1.Sweep, 1);
  EXPECT_EQ(last1.Curve, 49);
  EXPECT_EQ(last1.Index, 49);
  EXPECT_NEAR(last1.R, 6.1544, 1e-12);
  EXPECT_NEAR(last1.S, 6.2172, 1e-12);
  // Parameters advance by repeated addition, not by lower limit + k * step.
  double r = 0;
  for (int k = 0; k < 49; ++k) r = static_cast<double>(static_cast<long double>(r) + view->DR);
  EXPECT_EQ(last1.R, r);
  const SampleInfo& first2 = host.samples[2500];
  EXPECT_EQ(first2.Sweep, 2);
  EXPECT_EQ(first2.R, 0.0);
  EXPECT_EQ(first2.S, 3.14);
  // A complete run leaves both parameters above their upper limits.
  EXPECT_GT(view->VarR, view->R2);
  EXPECT_GT(view->VarS, view->S2);
}

// Pins the whole default picture; a change anywhere in the pipeline shows here.
TEST(SweepTest, DefaultPictureGolden) {
  auto view = NewView();
  RecordingHost host;
  ASSERT_EQ(Plocha(*view, FieldTexts{}, host), SweepOutcome::Completed);
  EXPECT_EQ(Fnv1a64(Pixels(*view)), 0x94907363f0eb3c23ull);
  const std::vector<int> red{255, 0, 0}, white{255, 255, 255};
  EXPECT_EQ(Rgb(*view, 468, 243), red);  // r = 0, s = 3.14: the first sample drawn
  EXPECT_EQ(Rgb(*view, 0, 0), white);
  EXPECT_EQ(Rgb(*view, 749, 449), white);
  EXPECT_EQ(Rgb(*view, 375, 60), white);
}

// ---------------------------------------------------------------- compile messages

struct CompileCase {
  const char* name;
  const char *x, *y, *z;
  const char* message;
};
std::ostream& operator<<(std::ostream& os, const CompileCase& c) {
  return os << c.name;
}

class SweepCompileTest : public testing::TestWithParam<CompileCase> {};

TEST_P(SweepCompileTest, ShowsTheLastFailingMessageAndDrawsNothing) {
  const CompileCase& c = GetParam();
  FieldTexts fields;
  fields.RovX = c.x, fields.RovY = c.y, fields.RovZ = c.z;
  auto view = NewView();
  view->ClearImage(0, 0, 0);  // the run clears before it compiles
  RecordingHost host;
  EXPECT_EQ(Plocha(*view, fields, host), SweepOutcome::CompileMessage);
  EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
  EXPECT_TRUE(host.samples.empty());
  EXPECT_EQ(host.processed, 0);
  EXPECT_TRUE(test::AllWhite(*view));
}

INSTANTIATE_TEST_SUITE_P(Formulas, SweepCompileTest,
                         testing::Values(CompileCase{"OnlyX", "sin(", "r", "s", "Chybny vyraz"},
                                         CompileCase{"XAndZ", "1.2.3", "r", "r*)", "Chybny vyraz"},
                                         CompileCase{"ZBeforeX", "r*)", "r", "1.2.3", "Chybne cislo"},
                                         CompileCase{"YBeforeX", "r*)", "1.2.3", "s", "Chybne cislo"},
                                         CompileCase{"ZBeforeY", "r", "1.2.3", "", "Chybny vyraz"}),
                         [](const testing::TestParamInfo<CompileCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- faults

TEST(SweepTest, EqualWindowEdgesFaultAfterClearing) {
  for (const bool equalX : {true, false}) {
    SCOPED_TRACE(equalX ? "X1 = X2" : "Y1 = Y2");
    FieldTexts fields;
    if (equalX)
      fields.X2 = "-7";
    else
      fields.Y2 = "-4.2";
    auto view = NewView();
    view->ClearImage(0, 0, 0);
    RecordingHost host;
    ExpectFault([&] { Plocha(*view, fields, host); }, FpFaultKind::DivisionByZero);
    EXPECT_TRUE(test::AllWhite(*view));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.samples.empty());
  }
}

// A number beyond the double range in field k: the fields before it are stored, the rest of
// the state and the picture are untouched.
class SweepReadFaultTest : public testing::TestWithParam<int> {};

TEST_P(SweepReadFaultTest, KeepsTheFieldsReadBeforeTheFault) {
  const int bad = GetParam();
  FieldTexts fields;
  fields.X1 = "-8", fields.X2 = "9", fields.Y1 = "-3", fields.Y2 = "5";
  fields.R1 = "1", fields.R2 = "2", fields.S1 = "3", fields.S2 = "4";
  std::string* const order[] = {&fields.X1, &fields.X2, &fields.Y1, &fields.Y2,   &fields.R1,
                                &fields.R2, &fields.S1, &fields.S2, &fields.Alfa, &fields.Beta};
  *order[bad] = "1e400";
  auto view = NewView();
  double TDraw3D::*const stored[] = {&TDraw3D::WinX1, &TDraw3D::WinX2, &TDraw3D::WinY1, &TDraw3D::WinY2,
                                     &TDraw3D::R1,    &TDraw3D::R2,    &TDraw3D::S1,    &TDraw3D::S2};
  for (auto field : stored) (*view).*field = 100;
  view->ClearImage(0, 0, 0);
  RecordingHost host;
  ExpectFault([&] { Plocha(*view, fields, host); }, FpFaultKind::Overflow);
  const double expected[] = {-8, 9, -3, 5, 1, 2, 3, 4};
  for (int k = 0; k < 8; ++k) EXPECT_EQ((*view).*stored[k], k < bad ? expected[k] : 100) << k;
  EXPECT_EQ(host.shows, 0);
  EXPECT_EQ(Rgb(*view, 0, 0), (std::vector<int>{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Fields, SweepReadFaultTest, testing::Values(0, 3, 7, 8, 9));

// ---------------------------------------------------------------- extreme fields

struct ExtremeCase {
  const char* name;
  std::function<void(FieldTexts&)> edit;
  FpFaultKind kind;
};
std::ostream& operator<<(std::ostream& os, const ExtremeCase& c) {
  return os << c.name;
}

class SweepExtremeTest : public testing::TestWithParam<ExtremeCase> {};

// Fields at the ends of the double range fault cleanly before anything is drawn.
TEST_P(SweepExtremeTest, FaultsBeforeDrawing) {
  FieldTexts fields;
  GetParam().edit(fields);
  auto view = NewView();
  RecordingHost host;
  ExpectFault([&] { Plocha(*view, fields, host); }, GetParam().kind);
  EXPECT_TRUE(host.samples.empty());
  EXPECT_TRUE(test::AllWhite(*view));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SweepExtremeTest,
    testing::Values(
        // sin and cos of an angle of 2^63 radians or more are 0, so the view direction has a zero part.
        ExtremeCase{"HorizontalAngle1e300", [](FieldTexts& f) { f.Alfa = "1e300"; },
                    FpFaultKind::DivisionByZero},
        ExtremeCase{"VerticalAngle1e300", [](FieldTexts& f) { f.Beta = "1e300"; },
                    FpFaultKind::DivisionByZero},
        ExtremeCase{"ScaleBeyondTheRange", [](FieldTexts& f) { f.X1 = "0", f.X2 = "1e-308"; },
                    FpFaultKind::Overflow},
        ExtremeCase{"EdgesEqualAtTheTopOfTheRange", [](FieldTexts& f) { f.X1 = "1e308", f.X2 = "1e308"; },
                    FpFaultKind::DivisionByZero}),
    [](const testing::TestParamInfo<ExtremeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- nested Start

// Sixteen Starts, each arriving during the first curve of the one before: the innermost
// draws the whole picture; every outer run then finds both parameters past their limits,
// ends its first sweep and draws its second sweep again over the same pixels.
TEST(SweepTest, SixteenNestedStartsLeaveTheDefaultPicture) {
  auto view = NewView();
  std::vector<std::unique_ptr<RecordingHost>> hosts;
  std::function<void()> nest = [&] {
    if (hosts.size() == 16) return;
    hosts.push_back(std::make_unique<RecordingHost>());
    RecordingHost& host = *hosts.back();
    bool started = false;
    host.onProcess = [&] {
      if (!started) {
        started = true;
        nest();
      }
    };
    EXPECT_EQ(Plocha(*view, FieldTexts{}, host), SweepOutcome::Completed);
  };
  nest();
  ASSERT_EQ(hosts.size(), 16u);
  EXPECT_EQ(hosts.back()->curveSizes1.size(), 50u);
  for (size_t k = 0; k + 1 < hosts.size(); ++k) {
    EXPECT_EQ(hosts[k]->curveSizes1.size(), 1u);
    EXPECT_EQ(hosts[k]->curveSizes2.size(), 50u);
  }
  auto expected = NewView();
  RecordingHost quiet;
  ASSERT_EQ(Plocha(*expected, FieldTexts{}, quiet), SweepOutcome::Completed);
  EXPECT_TRUE(Pixels(*view) == Pixels(*expected));
}

// A second drawing, clearly different from the defaults: a cone on a wider window.
FieldTexts ConeFields() {
  FieldTexts f;
  f.X1 = "-10", f.X2 = "10", f.Y1 = "-6", f.Y2 = "6";
  f.R1 = "0", f.R2 = "3", f.S1 = "0", f.S2 = "6.28";
  f.RovX = "r*cos(s)", f.RovY = "r*sin(s)", f.RovZ = "r";
  f.Alfa = "40", f.Beta = "25";
  return f;
}

// The curves of constant s of the given formulas, on the limits, steps, mapping and
// projection that the view state holds, written as plainly as possible.
void DrawSCurves(TDraw3D& view, const FieldTexts& formulas) {
  TPostfixProgram px{}, py{}, pz{};
  std::string msg;
  view.CompilePostfix(formulas.RovX, msg, px);
  view.CompilePostfix(formulas.RovY, msg, py);
  view.CompilePostfix(formulas.RovZ, msg, pz);
  for (double s = view.S1; s <= view.S2; s = static_cast<double>(static_cast<long double>(s) + view.DS)) {
    TPointArray points{};
    int n = 0;
    for (double r = view.R1; r <= view.R2; r = static_cast<double>(static_cast<long double>(r) + view.DR)) {
      view.VarR = r, view.VarS = s;
      points[n++] = {view.EvaluatePostfix(px, msg), view.EvaluatePostfix(py, msg),
                     view.EvaluatePostfix(pz, msg), 0};
    }
    view.DrawPolyline3D(points, static_cast<uint16_t>(n), 255, 0, 0);
  }
}

struct NestedCase {
  const char* name;
  int sweep, curve;  // where the second Start arrives
  bool outerSCurvesOnTop;
};
std::ostream& operator<<(std::ostream& os, const NestedCase& c) {
  return os << c.name;
}

class SweepNestedTest : public testing::TestWithParam<NestedCase> {};

TEST_P(SweepNestedTest, SecondStartChangesTheFirstRun) {
  const NestedCase& c = GetParam();
  auto view = NewView();
  RecordingHost outer, inner;
  bool started = false;
  outer.onProcess = [&] {
    const int sweep = outer.curveSizes2.empty() ? 1 : 2;
    const int curve = static_cast<int>((sweep == 1 ? outer.curveSizes1 : outer.curveSizes2).size()) - 1;
    if (!started && sweep == c.sweep && curve == c.curve) {
      started = true;
      EXPECT_EQ(Plocha(*view, ConeFields(), inner), SweepOutcome::Completed);
    }
  };
  EXPECT_EQ(Plocha(*view, FieldTexts{}, outer), SweepOutcome::Completed);
  ASSERT_TRUE(started);

  auto expected = NewView();
  RecordingHost quiet;
  ASSERT_EQ(Plocha(*expected, ConeFields(), quiet), SweepOutcome::Completed);
  if (c.outerSCurvesOnTop) {
    DrawSCurves(*expected, FieldTexts{});
    // The first sweep ends at once, then the whole second sweep runs on the cone's limits.
    EXPECT_EQ(outer.curveSizes1.size(), static_cast<size_t>(c.curve + 1));
    EXPECT_EQ(outer.curveSizes2, inner.curveSizes2);
  } else {
    EXPECT_EQ(outer.curveSizes2.size(), static_cast<size_t>(c.curve + 1));
  }
  EXPECT_TRUE(Pixels(*view) == Pixels(*expected));
}

INSTANTIATE_TEST_SUITE_P(Starts, SweepNestedTest,
                         testing::Values(NestedCase{"DuringFirstSweep", 1, 10, true},
                                         NestedCase{"DuringSecondSweep", 2, 10, false}),
                         [](const testing::TestParamInfo<NestedCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace axo
