// The drawing behind Start, made from a surface's grid instead of evaluating as it goes: the
// curves of both sweeps in the sweep's order, each handed to the same curve action (or drawn),
// with the messages and faults of the evaluation at the places where the sweep meets them.
#pragma once

#include "scene/surface_grid.h"
#include "sweep/sweep.h"
#include "view/draw3d.h"

namespace axo {

struct GridDrawing {
  // What becomes of each curve, as in the sweep; null: drawn as a polyline in the line colour.
  CurveAction* Action = nullptr;
  // The host hears of every sample and curve as from the sweep; otherwise only of messages,
  // repaints and the processing of messages once per curve.
  bool ReportSamples = true;
};

// Draws the grid with the window, projection and colour that a SweepRun::SetUp of the same fields
// set in draw: Completed, EvalMessage (the message shown to the host) or StoppedEndless (a
// stalled parameter: its last curve drawn once, the host not asked to go on). A fault of the
// evaluation leaves as axo::FpFault where the sweep meets it. VarR and VarS are left as the
// sweep leaves them.
SweepOutcome DrawGrid(TDraw3D& draw, const SurfaceGrid& grid, SweepHost& host, const GridDrawing& how = {});

}  // namespace axo
