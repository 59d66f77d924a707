/*
 * Turns the way a sweep or a whole drawing ended into a DrawingOutcome, and that outcome into the
 * sentence that says why no file is written. OutcomeOfSweep maps the results a sweep returns.
 * RunDrawing turns a floating-point fault or a cancel that escapes a drawing into an outcome.
 * WhyNoFile gives the empty string only for a complete drawing.
 */
#include "scene/drawing_outcome.h"

#include <cstdio>

#include "runtime/cancel.h"
#include "runtime/fp_fault.h"

namespace axo {

DrawingOutcome OutcomeOfSweep(SweepOutcome result, const std::string& message, const TDraw3D& draw,
                              int lastSweep) {
  switch (result) {
    case SweepOutcome::Completed:
      return {};
    case SweepOutcome::CompileMessage:
    case SweepOutcome::EvalMessage:
      return {DrawingEnd::Message, message};
    case SweepOutcome::StoppedEndless: {
      // Sweep 2 reports s with draw.VarS, and any other value of lastSweep reports r with
      // draw.VarR, as read from the state the sweep left.
      const bool rHeld = lastSweep != 2;
      return {DrawingEnd::Endless, {}, rHeld ? 'r' : 's', rHeld ? draw.VarR : draw.VarS};
    }
  }
  return {};
}

DrawingOutcome RunDrawing(const std::function<DrawingOutcome()>& drawing) {
  try {
    return drawing();
  } catch (const FpFault& fault) {
    return {DrawingEnd::Fault, fault.what()};
  } catch (const Cancelled&) {
    return {DrawingEnd::Cancelled, {}};
  }
}

std::string WhyNoFile(const DrawingOutcome& outcome) {
  switch (outcome.End) {
    case DrawingEnd::Complete:
      return {};
    case DrawingEnd::Message:
      return outcome.Text;
    case DrawingEnd::Fault:
      return outcome.Text + ".";
    case DrawingEnd::Endless: {
      char value[32];
      // %.17g gives enough digits to set the stuck double apart from its neighbours: 0.1 prints as
      // 0.10000000000000001.
      std::snprintf(value, sizeof value, "%.17g", outcome.Value);
      return std::string("The drawing would never end: adding the step leaves ") + outcome.Parameter +
             " at " + value + ", within its limit.";
    }
    case DrawingEnd::Cancelled:
      return "The drawing was cancelled before it was complete.";
  }
  return {};
}

}  // namespace axo
