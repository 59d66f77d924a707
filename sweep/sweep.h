// The surface sweep behind Start: reads the thirteen field texts, prepares the picture, the
// mapping and the projection, compiles the three formulas and draws the curves of constant r,
// then of constant s, into the shared TDraw3D, talking to its host once per curve.
// Floating-point faults leave as axo::FpFault.
#pragma once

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
  // Called once per curve, after the messages were processed, when adding the step left the
  // outer parameter unchanged and still within its limit: the drawing would repeat that curve
  // forever. Return false to end the drawing there.
  virtual bool ContinueEndless() { return true; }
};

enum class SweepOutcome { Completed, CompileMessage, EvalMessage, StoppedEndless };

// The whole Start handler. Reads the fields in the order X1, X2, Y1, Y2, R1, R2, S1, S2,
// formulas, Alfa, Beta; a fault while reading leaves the fields read before it stored.
SweepOutcome Plocha(TDraw3D& draw, const FieldTexts& fields, SweepHost& host);

}  // namespace axo
