// How a drawing ended, and whether a file made from it may be written. A picture, an animation
// or a mesh in a file stands for the whole surface, so only a complete drawing gives one; for
// every other end one sentence says why no file was written. Both programs decide here.
#pragma once

#include <functional>
#include <string>

#include "sweep/sweep.h"
#include "view/draw3d.h"

namespace axo {

enum class DrawingEnd {
  Complete,
  Message,    // a message of the expression language
  Fault,      // a floating-point fault
  Endless,    // a step that no longer moves its parameter: the drawing would never end
  Cancelled,  // stopped from outside: by the user or a time limit
};

struct DrawingOutcome {
  DrawingEnd End = DrawingEnd::Complete;
  // Message: the message as the expression language gives it; Fault: the fault's text.
  std::string Text;
  // Endless: the parameter that the step leaves where it is ('r' or 's'), and its value.
  char Parameter = 0;
  double Value = 0;

  bool operator==(const DrawingOutcome&) const = default;
};

// The outcome of a sweep that returned. message: the text its host was shown; draw: the state
// it left; lastSweep: the sweep of its last curve (1 holds r still, 2 holds s).
DrawingOutcome OutcomeOfSweep(SweepOutcome result, const std::string& message, const TDraw3D& draw,
                              int lastSweep);

// Runs a drawing that tells its own outcome; a floating-point fault or a cancel (axo::Cancelled)
// that leaves it becomes the outcome instead. Other exceptions pass.
DrawingOutcome RunDrawing(const std::function<DrawingOutcome()>& drawing);

// "" when a file made from the drawing may be written, that is when it is complete; otherwise
// the sentence that says why not: a message as it stands, anything else as a sentence with a
// capital letter and a full stop.
std::string WhyNoFile(const DrawingOutcome& outcome);

}  // namespace axo
