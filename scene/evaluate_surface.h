// The samples of a surface, evaluated ahead of any drawing: the grid that the first sweep of
// the drawing behind Start would take, with the first message or fault in its order, and what
// the second sweep takes beyond it. Rows are evaluated on every core; the values, messages and
// faults are exactly those of the sweep.
#pragma once

#include <array>

#include "expr/postfix.h"
#include "scene/surface_grid.h"
#include "sweep/sweep.h"
#include "view/draw3d.h"

namespace axo {

// Evaluates the programs over the courses of r and s that a run set up in draw (R1, R2, DR,
// S1, S2, DS) takes with params' steps and counting, as a nested-free run of the sweep would.
// The formula variables other than r and s read 0, as they do in the view state, which never
// sets them. Cancelled (runtime/cancel.h) leaves as from the sweep; a message or a fault is kept
// in the grid where it happened. threads: 0 for every core.
SurfaceGrid EvaluateGrid(const TDraw3D& draw, const std::array<TPostfixProgram, 3>& programs,
                         const SweepParams& params, int threads = 0);

}  // namespace axo
