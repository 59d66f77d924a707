/*
 * Derives the window's upper edge so the window takes the client area's proportions, storing the
 * four edges in draw and returning that edge as two-decimal text.
 */
#include "sweep/set_y2.h"

#include "runtime/decimal_text.h"
#include "runtime/numbers.h"
#include "runtime/parse_real.h"

namespace axo {

std::string SetY2(TDraw3D& draw, std::string_view x1, std::string_view x2, std::string_view y1,
                  int32_t clientWidth, int32_t clientHeight) {
  draw.WinX1 = FieldValue(x1);
  draw.WinX2 = FieldValue(x2);
  draw.WinY1 = FieldValue(y1);
  // Difference, product, quotient, sum, all extended; one rounding when stored.
  const long double difference = static_cast<long double>(draw.WinX2) - draw.WinX1;
  const long double product = static_cast<long double>(clientHeight) * difference;
  // For -7, 7, -4.2 on a 500 by 300 client area: 300 * 14 = 4200, / 500 = 8.4, + -4.2 = 4.2.
  const long double quotient = CheckedDivide(product, static_cast<long double>(clientWidth));
  // WinY2 is assigned only here, so a fault in any earlier step leaves its previous value.
  draw.WinY2 = StoreDouble(quotient + draw.WinY1);
  return TwoDecimalText(draw.WinY2);
}

}  // namespace axo
