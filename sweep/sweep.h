// The surface sweep behind Start: reads the thirteen field texts, prepares the picture, the
// mapping and the projection, compiles the three formulas and draws the curves of constant r,
// then of constant s, into the shared TDraw3D, talking to its host once per curve.
// Floating-point faults leave as axo::FpFault.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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
  // False: the curves are sampled and reported to the host but not put into the raster.
  bool RasterCurves = true;
  // True: only the curves of constant r are taken; the run ends after the first sweep.
  bool FirstSweepOnly = false;
  // True: the run ends as Completed before its first sample, with the fields read, the
  // raster cleared, the view set and the formulas compiled: for a caller that already holds
  // the samples of these fields.
  bool SetUpOnly = false;
};

// The whole Start handler. Reads the fields in the order X1, X2, Y1, Y2, R1, R2, S1, S2,
// formulas, Alfa, Beta; a fault while reading leaves the fields read before it stored.
SweepOutcome Plocha(TDraw3D& draw, const FieldTexts& fields, SweepHost& host, const SweepParams& params = {});

}  // namespace axo
