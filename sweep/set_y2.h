// The derived upper edge of the drawing window: the edge that gives the drawing window the
// proportions of the view's client area, shown as two-decimal text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "view/draw3d.h"

namespace axo {

// Stores WinX1, WinX2 and WinY1 from the three field texts (in that order; a fault leaves the
// ones stored before it), then WinY2 = clientHeight * (WinX2 - WinX1) / clientWidth + WinY1.
// Returns the text that the upper-edge field shows. Faults leave as axo::FpFault, WinY2 then
// keeps its previous value.
std::string SetY2(TDraw3D& draw, std::string_view x1, std::string_view x2, std::string_view y1,
                  int32_t clientWidth, int32_t clientHeight);

}  // namespace axo
