// The two-decimal text form in which the derived upper edge of the drawing window is shown.
#pragma once

#include <string>

namespace axo {

// Fixed point with exactly two decimals ("4.20", "-0.00"); magnitudes of 1E36 and more in
// exponent form (" 6.0E+0039"). The magnitude is first rounded to 18 significant digits
// (17 places after the point below 10), then cut after the second decimal, rounding half up.
std::string TwoDecimalText(double value);

}  // namespace axo
