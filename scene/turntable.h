// A whole turn of the surface as frames of equal size: frame k is the picture with the
// horizontal angle increased by k * 360 / frames degrees. The samples are evaluated once for all
// frames; with a fit, one window fits every frame, so that the surface does not jump; the frames
// are drawn on every core and handed on in order as soon as each is drawn, a few at a time.
#pragma once

#include <string>

#include "runtime/fp_fault.h"
#include "scene/settings.h"
#include "sweep/sweep.h"
#include "view/draw3d.h"

namespace axo {

inline constexpr int kMinTurntableFrames = 2;
inline constexpr int kMaxTurntableFrames = 360;

// Receives the frames, in order from 0, each once it is drawn completely, on the thread that
// called DrawTurntable.
class FrameConsumer {
 public:
  virtual ~FrameConsumer() = default;
  virtual void Frame(int k, const TDraw3D& picture) = 0;
};

struct TurntableOutcome {
  // The lowest frame that did not complete, or -1 when every frame was drawn and handed on.
  int FailedFrame = -1;
  bool Cancelled = false;                        // a cancellation point stopped the drawing
  SweepOutcome Sweep = SweepOutcome::Completed;  // how that frame ended, unless by a fault
  bool Faulted = false;
  FpFaultKind Fault = FpFaultKind::InvalidOperation;
  std::string Message;  // EvalMessage and CompileMessage: the message
  int Surface = 0;      // in a picture of several surfaces: the one (from 0) that failed
  // StoppedEndless: the sweep whose outer parameter stalled (1: r, 2: s) and where.
  int StalledSweep = 0;
  double StalledValue = 0;
  // Frame 0 as drawn: its fields (the window, the derived upper edge) and steps.
  FieldTexts FirstFields;
  double FirstDR = 0, FirstDS = 0;
};

// The alfa field of frame k: the field's value increased by k * 360 / frames degrees, computed
// in extended and stored as a double, in the fields' exact text. Frame 0 keeps the text.
std::string FrameAlfa(const std::string& alfa, int k, int frames);

// Draws the turntable of settings and hands its frames to consumer. firstHost hears frame 0 as
// a drawing's host does (every sample and curve when reportFirst); the other frames are quiet.
// Frames after the lowest failed one are neither drawn nor handed on. A cancellation point that
// raises Cancelled ends the drawing with outcome.Cancelled; other exceptions (memory) leave as
// they are.
TurntableOutcome DrawTurntable(const Settings& settings, int frames, SweepHost& firstHost, bool reportFirst,
                               FrameConsumer& consumer);

}  // namespace axo
