// Extended-precision arithmetic helpers shared by every part of the core: the checked
// store to double, checked division and rounding to int32.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/fp_fault.h"

namespace axo {

// Arithmetic runs on the x87 extended format (64-bit significand).
static_assert(std::numeric_limits<long double>::digits == 64, "long double must be the x87 extended format");

// Rounds an extended value to the double that stores it. A value that does not fit
// (including an infinite one) raises overflow; a NaN raises invalid operation.
inline double StoreDouble(long double x) {
  const double d = static_cast<double>(x);
  if (std::isfinite(d)) [[likely]]
    return d;
  if (std::isnan(x)) RaiseFault(FpFaultKind::InvalidOperation);
  RaiseFault(FpFaultKind::Overflow);
}

// a / b in extended precision; x/0 raises division by zero and 0/0 invalid operation.
inline long double CheckedDivide(long double a, long double b) {
  if (b == 0.0L) [[unlikely]] {
    RaiseFault(a == 0.0L || std::isnan(a) ? FpFaultKind::InvalidOperation : FpFaultKind::DivisionByZero);
  }
  return a / b;
}

// Nearest signed 32-bit integer, ties to even; a result outside the range (or a NaN)
// raises invalid operation. Never converts an out-of-range float to int.
inline int32_t RoundInt32(long double x) {
  const long double r = std::rint(x);  // the default rounding mode: to nearest, ties to even
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) [[unlikely]]
    RaiseFault(FpFaultKind::InvalidOperation);
  return static_cast<int32_t>(r);
}

}  // namespace axo
