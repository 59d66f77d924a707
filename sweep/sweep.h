// The surface sweep behind Start: reads the thirteen field texts, prepares the picture, the
// mapping and the projection, compiles the three formulas and draws the curves of constant r,
// then of constant s, into the shared TDraw3D, talking to its host once per curve.
// Floating-point faults leave as axo::FpFault.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "view/draw3d.h"

namespace axo {

// The control panel's fields, as text.
struct FieldTexts {
  std::string X1 = "-7", X2 = "7", Y1 = "-4.2", Y2 = "4.2";
  std::string R1 = "0", R2 = "6.28", S1 = "3.14", S2 = "6.28";
  std::string RovX = "sin(r)*(4+2*cos(s))";
  std::string RovY = "cos(r)*(4+2*cos(s))";
  std::string RovZ = "2*sin(s)";
  std::string Alfa = "30", Beta = "20";
};

struct SampleInfo {
  int Sweep;  // 1: curves of constant r, 2: curves of constant s
  int Curve;  // from 0 within its sweep
  int Index;  // from 0 within its curve
  double R, S, X, Y, Z;
};

class SweepHost {
 public:
  virtual ~SweepHost() = default;
  virtual void ShowView() {}
  virtual void RepaintImage() {}
  virtual void ProcessMessages() {}
  // A modal error box with the message text; returns when the user closed it.
  virtual void ShowMessage(const std::string& message) = 0;
  // Observation hooks.
  virtual void SampleTaken(const SampleInfo&) {}
  virtual void CurveDrawn(int /*sweep*/, int /*curve*/) {}
  // A picture of several surfaces: the surface (from 0) whose samples and curves come next.
  virtual void SurfaceStarted(int /*surface*/) {}
  // Called once per curve, after the messages were processed, when adding the step did not
  // take the outer parameter forward and left it within its limit: the drawing would repeat
  // that curve, or fall away from the limit, forever. Return false to end the drawing there.
  virtual bool ContinueEndless() { return true; }
};

enum class SweepOutcome { Completed, CompileMessage, EvalMessage, StoppedEndless };

// Steps across each parameter range when nothing else is asked for.
inline constexpr int kDefaultSweepSteps = 50;
// The step of a parameter is its range times this fraction: the extended value nearest to a
// fiftieth, which is also the extended quotient 1/50.
inline constexpr long double kStepFraction = 0.02L;
static_assert(1.0L / kDefaultSweepSteps == kStepFraction);

// How a run samples and draws beyond the fields. The defaults are Start's own drawing.
struct SweepParams {
  // Steps across r and s (1 or more): the step is the range times the extended 1/N.
  int StepsR = kDefaultSweepSteps;
  int StepsS = kDefaultSweepSteps;
  // Counted instead of accumulated: each parameter takes exactly N + 1 values,
  // lower + i (upper - lower) / N for i = 0 .. N, the last the upper limit itself. N <= 800.
  bool BothEnds = false;
  std::array<uint8_t, 3> Line{255, 0, 0};            // red, green, blue of the curves
  std::array<uint8_t, 3> Background{255, 255, 255};  // the raster is cleared to it
};

// What becomes of each curve of a sweep once all its samples are taken; without one, the curve
// is drawn as a polyline in the line colour.
class CurveAction {
 public:
  virtual ~CurveAction() = default;
  // The samples are draw.CurvePoints[0 .. n); sweep 1 holds the curves of constant r, 2 of s.
  virtual void CurveTaken(TDraw3D& draw, int sweep, int curve, int n) = 0;
};

// One run of the drawing behind Start, in its three pieces: SetUp, the sweep of r, the sweep
// of s. Plocha runs exactly these in a row; drawings beyond Start's compose them.
class SweepRun {
 public:
  SweepRun(TDraw3D& draw, SweepHost& host, const SweepParams& params = {});

  // ReadControls (in the order X1, X2, Y1, Y2, R1, R2, S1, S2, formulas, Alfa, Beta, each value
  // stored at once, so a fault leaves the fields read before it stored), the view shown, the
  // raster cleared, the window mapping, the projection, the line colour, the steps, and the
  // three formulas compiled. CompileMessage (shown to the host) or Completed.
  SweepOutcome SetUp(const FieldTexts& fields);
  // The curves of constant r, each sampled along s, then the curves of constant s. Completed,
  // EvalMessage (shown to the host) or StoppedEndless.
  SweepOutcome SweepR(CurveAction* action = nullptr);
  SweepOutcome SweepS(CurveAction* action = nullptr);

  // The compiled formulas x, y, z of a run whose SetUp completed.
  const std::array<TPostfixProgram, 3>& Programs() const { return programs_; }
  const SweepParams& Params() const { return params_; }

 private:
  SweepOutcome RunSweep(int sweep, CurveAction* action);
  bool TakeSample(int n);

  TDraw3D& draw_;
  SweepHost& host_;
  SweepParams params_;
  std::array<TPostfixProgram, 3> programs_{};
  std::string msg_;
};

// The whole Start handler: SetUp, then both sweeps.
SweepOutcome Plocha(TDraw3D& draw, const FieldTexts& fields, SweepHost& host, const SweepParams& params = {});

// ---- The course of a parameter, shared by the sweep and by drawings that evaluate it ahead.

// The most steps a counted parameter may take: its N + 1 values fill CurvePoints.
inline constexpr int kMaxSweepSteps = kMaxCurveSamples - 1;

// The steps of a parameter as a run takes them: N clamped to 1 .. kMaxSweepSteps.
int SweepSteps(int steps);
// The step of a parameter: the range times the extended 1/N, stored.
double ParameterStep(double low, double high, int steps);
// The parameter after one step: the extended sum, stored as a double.
double AdvanceParameter(double value, double step);
// The k-th of a counted parameter's values: lower + k (upper - lower) / N, formed in extended
// and stored, never accumulated; from the N-th on, the upper limit itself.
double CountedParameter(double low, double high, int k, int steps);

// The values a parameter takes in one loop of a run that no nested run disturbs.
struct ParameterCourse {
  std::vector<double> Values;  // from the lower limit on, in order
  double After = 0;            // the parameter once the loop has ended (or stalled)
  // An outer loop whose step left the parameter within its limit without taking it forward:
  // after the last value the loop would repeat, or fall away from the limit, for ever.
  bool Endless = false;
  // An inner loop cut at kMaxCurveSamples values with the parameter still within its limit.
  bool Cut = false;
};
// The samples of one curve: at most kMaxCurveSamples values.
ParameterCourse InnerCourse(double low, double high, double step, bool counted, int steps);
// The curves of one sweep, up to the first step that stalls within the limit.
ParameterCourse OuterCourse(double low, double high, double step, bool counted, int steps);

}  // namespace axo
