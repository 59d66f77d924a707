#include "desktop/turn_and_zoom.h"

#include <algorithm>
#include <cmath>

#include "runtime/fp_fault.h"
#include "runtime/number_text.h"
#include "runtime/numbers.h"
#include "runtime/parse_real.h"

namespace axo::desktop {
namespace {

// A pixel must span at least this many doubles of its edges' size: below that the picture's
// points cannot be told apart any more.
constexpr long double kDoublesPerPixel = 16;
// The window stays this far inside the doubles, so that its width and the mapping's scale stay
// finite and clear of the denormals.
constexpr long double kLargestEdge = 1e300L;
constexpr long double kSmallestSide = 1e-290L;

// The acute angle whose sine and cosine have the sizes of the angle's own.
long double ReferenceAngle(long double degrees) {
  const long double m = std::fmod(std::fabs(degrees), 180.0L);
  return m <= 90 ? m : 180 - m;
}

// The horizontal angle in (0, 360] that gives the same projection. Angles of 0 or less are not
// reduced, so they give the projection of their reference angle; above 360 the reduction leaves
// the angle above 180, which gives the projection of 360 less the reference angle.
long double AlfaInRange(double alfa) {
  if (alfa > 0 && alfa <= 360) return alfa;
  const long double reference = ReferenceAngle(alfa);
  if (alfa > 360 || reference == 0) return 360 - reference;
  return reference;
}

// The vertical angle in [0, 180] that gives the same projection: only the size of its sine and
// its cosine count.
long double BetaInRange(double beta) {
  long double b = std::fmod(static_cast<long double>(beta), 360.0L);
  if (b < 0) b += 360;
  return b > 180 ? 360 - b : b;
}

// The size of one double near the largest of the values.
long double Ulp(long double a, long double b) {
  const double largest = static_cast<double>(std::max(std::fabs(a), std::fabs(b)));
  return std::nextafter(largest, INFINITY) - largest;
}

}  // namespace

double TurnAlfa(double alfa, int degrees) {
  long double turned = std::fmod(AlfaInRange(alfa) + degrees, 360.0L);
  if (turned <= 0) turned += 360;
  return StoreDouble(turned);
}

double TurnBeta(double beta, int degrees) {
  const long double start = BetaInRange(beta);
  const long double turned = start + degrees;
  // Short of the poles by whole degrees from the start, so that turning back retraces the way.
  const long double fraction = start - std::floor(start);
  const long double lowest = fraction > 0 ? fraction : 1;
  const long double highest = 179 + (fraction > 0 ? fraction : 0);
  return StoreDouble(std::clamp(turned, lowest, highest));
}

ZoomView ViewOfFields(const FieldTexts& fields, int32_t width, int32_t height, int32_t x, int32_t y) {
  const long double x1 = FieldValue(fields.X1), x2 = FieldValue(fields.X2);
  const long double y1 = FieldValue(fields.Y1), y2 = FieldValue(fields.Y2);
  return {x1 + CheckedDivide((x2 - x1) * x, width), y2 - CheckedDivide((y2 - y1) * y, height), x2 - x1};
}

std::optional<WindowTexts> ZoomWindow(ZoomView& view, int32_t width, int32_t height, int32_t x, int32_t y,
                                      long double factor) {
  try {
    // The new window, in the picture's proportion.
    const long double newWidth = view.Width * factor;
    const long double newHeight = CheckedDivide(newWidth * height, width);
    const long double left = view.U - CheckedDivide(newWidth * x, width);
    const long double right = view.U + CheckedDivide(newWidth * (width - x), width);
    const long double bottom = view.V - CheckedDivide(newHeight * (height - y), height);
    // Digits below a millionth of the window's size are noise of the arithmetic, not the user's.
    const double toleranceX = StoreDouble(std::fabs(newWidth) * 1e-6L);
    const double toleranceY = StoreDouble(std::fabs(newHeight) * 1e-6L);
    WindowTexts texts{NearNumberText(StoreDouble(left), toleranceX),
                      NearNumberText(StoreDouble(right), toleranceX),
                      NearNumberText(StoreDouble(bottom), toleranceY),
                      {}};
    // The upper edge from the three edges as the fields give them, in the order the upper edge
    // is always derived, so that the proportion holds for what is drawn.
    const long double readX1 = FieldValue(texts.X1), readX2 = FieldValue(texts.X2);
    const long double readY1 = FieldValue(texts.Y1);
    const double top = StoreDouble(CheckedDivide(height * (readX2 - readX1), width) + readY1);
    texts.Y2 = NearNumberText(top, StoreDouble(std::fabs(newHeight) * 1e-9L));
    const long double readY2 = FieldValue(texts.Y2);
    for (const long double edge : {readX1, readX2, readY1, readY2, readX2 - readX1, readY2 - readY1}) {
      if (!(std::fabs(edge) <= kLargestEdge)) return std::nullopt;
    }
    const long double sideX = std::fabs(readX2 - readX1), sideY = std::fabs(readY2 - readY1);
    if (sideX < kSmallestSide || sideY < kSmallestSide ||
        sideX < kDoublesPerPixel * width * Ulp(readX1, readX2) ||
        sideY < kDoublesPerPixel * height * Ulp(readY1, readY2))
      return std::nullopt;
    view.Width = newWidth;
    return texts;
  } catch (const FpFault&) {
    return std::nullopt;
  }
}

}  // namespace axo::desktop
