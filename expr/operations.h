// The arithmetic of one program cell: the binary operators, the unary minus and the functions,
// with their checks. Both the plain and the split evaluation compute through these, so they
// give the same doubles, the same messages and the same faults.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "expr/messages.h"
#include "expr/postfix.h"
#include "expr/prepare.h"
#include "runtime/numbers.h"
#include "runtime/sin_cos.h"

namespace axo::detail {

// The extended value nearest 10^-15 (just below it), used by "/", "^", LN and TAN.
inline constexpr long double kTiny = 1e-15L;
inline constexpr long double kHalfPiExt = 1.570796326794896619231321691639751442L;
inline constexpr uint64_t kHalfPiBits = UINT64_C(0x3FF921FB54442D18);

inline bool IsOperatorCell(unsigned char kind) {
  return kind == '+' || kind == '-' || kind == '*' || kind == '/' || kind == '^';
}

// The unary minus and the function codes.
inline bool IsFunctionCell(unsigned char kind) {
  return kind >= kCodeNegate && kind <= kCodeFa;
}

// FA for a whole argument n >= 0 (the true factorial, also beyond 12).
double FactorialValue(int32_t n);

// A ^ B: a whole exponent takes IntPower; otherwise e^(B ln A) for a base above the threshold.
inline double Power(double a, double b, std::string_view& failure) {
  const int32_t n = RoundInt32(b);
  if (static_cast<long double>(n) == b) return IntPower(n, a);
  if (a <= kTiny) {
    failure = kMsgBadPowerBase;
    return 0.0;
  }
  return StoreDouble(std::exp(b * std::log(static_cast<long double>(a))));
}

// arctan(x / sqrt(1 - x^2)) for |x| < 1, all in extended precision.
inline long double ArcsinExt(double x) {
  const long double xe = x;
  return std::atan(xe / std::sqrt(1.0L - xe * xe));
}

// The binary operators, one by one: A and B in extended precision, the result rounded once.
inline double Add(long double a, double b) {
  return StoreDouble(a + b);
}
inline double Subtract(long double a, double b) {
  return StoreDouble(a - b);
}
inline double Multiply(long double a, double b) {
  return StoreDouble(a * b);
}
// A failed check names its message in failure and yields 0.
inline double Divide(long double a, double b, std::string_view& failure) {
  if (std::fabs(static_cast<long double>(b)) < kTiny) {
    failure = kMsgDivisionByZero;
    return 0.0;
  }
  return StoreDouble(a / b);
}

// The binary operators: A kind B. A failed check names its message in failure and yields 0.
inline double ApplyOperator(unsigned char kind, long double a, double b, std::string_view& failure) {
  switch (kind) {
    case '+':
      return Add(a, b);
    case '-':
      return Subtract(a, b);
    case '*':
      return Multiply(a, b);
    case '/':
      return Divide(a, b, failure);
    default:  // '^'
      return Power(static_cast<double>(a), b, failure);
  }
}

// The unary minus and the functions of x. A failed check names its message in failure and
// yields 0.
inline double ApplyFunction(unsigned char kind, double x, std::string_view& failure) {
  const long double xe = x;
  const auto fail = [&](std::string_view text) {
    failure = text;
    return 0.0;
  };
  switch (kind) {
    case kCodeNegate:
      return -x;
    case kCodeSin:
      return StoreDouble(SinExt(xe));
    case kCodeCos:
      return StoreDouble(CosExt(xe));
    case kCodeExp:
      return StoreDouble(std::exp(xe));
    case kCodeLn:
      if (xe <= kTiny) return fail(kMsgBadLogArgument);
      return StoreDouble(std::log(xe));
    case kCodeArctan:
      return StoreDouble(std::atan(xe));
    case kCodeTan: {
      const long double c = CosExt(xe);
      if (std::fabs(c) <= kTiny) return fail(kMsgUndefinedTangent);
      return StoreDouble(SinExt(xe) / c);
    }
    case kCodeSqr:
      return StoreDouble(xe * xe);
    case kCodeSqrt:
      if (xe < 0) return fail(kMsgNegativeRoot);
      return StoreDouble(std::sqrt(xe));
    case kCodeAbs:
      return std::fabs(x);
    case kCodeArcsin:
      if (std::fabs(xe) < 1) return StoreDouble(ArcsinExt(x));
      if (x == -1) return -std::bit_cast<double>(kHalfPiBits);
      if (x == 1) return std::bit_cast<double>(kHalfPiBits);
      return fail(kMsgBadArcsin);
    case kCodeArccos:
      if (std::fabs(xe) < 1) return StoreDouble(kHalfPiExt - ArcsinExt(x));
      if (x == -1) return kPi;
      if (x == 1) return 0.0;
      return fail(kMsgBadArccos);
    default: {  // kCodeFa: a negative argument is refused before it is rounded
      if (x < 0) return fail(kMsgBadFactorial);
      const int32_t n = RoundInt32(xe);
      if (static_cast<long double>(n) != xe) return fail(kMsgBadFactorial);
      return FactorialValue(n);
    }
  }
}

}  // namespace axo::detail
