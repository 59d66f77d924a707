#include <bit>
#include <cmath>
#include <cstdint>

#include "expr/messages.h"
#include "expr/postfix.h"
#include "expr/prepare.h"
#include "runtime/numbers.h"

namespace axo {
namespace {

// The extended value nearest 10^-15 (just below it), used by "/", "^", LN and TAN.
constexpr long double kTiny = 1e-15L;
constexpr long double kHalfPiExt = 1.570796326794896619231321691639751442L;
constexpr uint64_t kHalfPiBits = UINT64_C(0x3FF921FB54442D18);
constexpr uint64_t kPiBits = UINT64_C(0x400921FB54442D18);
// 170! is the last factorial below the double range.
constexpr int32_t kLastFiniteFactorial = 170;

// FA for a whole argument n >= 0. Up to 12 the 32-bit Factorial is exact; beyond it that
// product wraps, so the true factorial is formed in extended precision instead.
double FactorialValue(int32_t n) {
  if (n <= 12) return Factorial(n);
  if (n > kLastFiniteFactorial) RaiseFault(FpFaultKind::Overflow);
  long double product = 1.0L;
  for (int32_t k = 2; k <= n; ++k) product *= k;
  return StoreDouble(product);
}

// A ^ B: a whole exponent takes IntPower; otherwise e^(B ln A) for a base above the threshold.
double Power(double a, double b, std::string& message) {
  const int32_t n = RoundInt32(b);
  if (static_cast<long double>(n) == b) return IntPower(n, a);
  if (a <= kTiny) {
    message = kMsgBadPowerBase;
    return 0.0;
  }
  return StoreDouble(std::exp(b * std::log(static_cast<long double>(a))));
}

// arctan(x / sqrt(1 - x^2)) for |x| < 1, all in extended precision.
long double ArcsinExt(double x) {
  const long double xe = x;
  return std::atan(xe / std::sqrt(1.0L - xe * xe));
}

// r multiplied by x, |n| times with a rounding to double after each step. The sequence of
// products is a fixed function of the previous one, so once it repeats a value from two steps
// back it alternates between its last two values for good (0, |x| = 1, a stuck denormal) and
// the rest of the loop is decided by the parity of the steps left.
double RepeatedProduct(uint32_t count, double x) {
  if (count == 0) return 1.0;
  double older = 1.0;            // the product two steps back
  double last = StoreDouble(x);  // 1 * x
  for (uint32_t k = 2; k <= count; ++k) {
    const double next = StoreDouble(static_cast<long double>(last) * x);
    if (std::bit_cast<uint64_t>(next) == std::bit_cast<uint64_t>(older)) {
      return (count - k) % 2 == 0 ? next : last;
    }
    older = last;
    last = next;
  }
  return last;
}

}  // namespace

double IntPower(int32_t n, double x) {
  // The magnitude of -2147483648 is taken as unsigned, so that power is the true one.
  const uint32_t count = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const double r = RepeatedProduct(count, x);
  return n < 0 ? StoreDouble(CheckedDivide(1.0L, r)) : r;
}

int32_t Factorial(int32_t n) {
  // The product wraps modulo 2^32 as 32-bit arithmetic gives it; from 34 on it is 0 for good.
  uint32_t product = 1;
  for (int32_t k = 2; k <= n && product != 0; ++k) product *= static_cast<uint32_t>(k);
  return static_cast<int32_t>(product);
}

double EvaluatePostfix(const TPostfixProgram& program, std::string& message, const TVariableSlots& slots) {
  if (message == kMsgBadExpression || message == kMsgBadNumber) return 0.0;
  message.clear();

  // One push per cell at most, so 256 values always suffice.
  double stack[256];
  int top = 0;  // number of values on the stack
  const auto fail = [&](std::string_view text) {
    message = text;
    return 0.0;
  };

  for (const TPostfixCell& cell : program) {
    const unsigned char kind = cell.Kind;
    if (kind == '%') break;
    switch (kind) {
      case '$':
        stack[top++] = cell.Value;
        continue;
      case 'K':
        stack[top++] = *slots.K;
        continue;
      case 'N':
        stack[top++] = *slots.N;
        continue;
      case 'R':
        stack[top++] = *slots.R;
        continue;
      case 'S':
        stack[top++] = *slots.S;
        continue;
      case 'T':
        stack[top++] = *slots.T;
        continue;
      case 'X':
        stack[top++] = *slots.X;
        continue;
      case 'Y':
        stack[top++] = *slots.Y;
        continue;
      case 'Z':
        stack[top++] = *slots.Z;
        continue;
      default:
        break;
    }

    if (kind == '+' || kind == '-' || kind == '*' || kind == '/' || kind == '^') {
      if (top < 2) [[unlikely]]
        return fail(kMsgEvalBadExpression);
      const double b = stack[--top];
      const long double a = stack[top - 1];
      double& result = stack[top - 1];
      switch (kind) {
        case '+':
          result = StoreDouble(a + b);
          break;
        case '-':
          result = StoreDouble(a - b);
          break;
        case '*':
          result = StoreDouble(a * b);
          break;
        case '/':
          if (std::fabs(static_cast<long double>(b)) < kTiny) return fail(kMsgDivisionByZero);
          result = StoreDouble(a / b);
          break;
        default:
          result = Power(static_cast<double>(a), b, message);
          if (!message.empty()) return 0.0;
          break;
      }
      continue;
    }

    if (kind < kCodeNegate || kind > kCodeFa) continue;  // no compiled program holds another kind
    if (top < 1) [[unlikely]]
      return fail(kMsgEvalBadExpression);
    double& x = stack[top - 1];
    const long double xe = x;
    switch (kind) {
      case kCodeNegate:
        x = -x;
        break;
      case kCodeSin:
        x = StoreDouble(SinExt(xe));
        break;
      case kCodeCos:
        x = StoreDouble(CosExt(xe));
        break;
      case kCodeExp:
        x = StoreDouble(std::exp(xe));
        break;
      case kCodeLn:
        if (xe <= kTiny) return fail(kMsgBadLogArgument);
        x = StoreDouble(std::log(xe));
        break;
      case kCodeArctan:
        x = StoreDouble(std::atan(xe));
        break;
      case kCodeTan: {
        const long double c = CosExt(xe);
        if (std::fabs(c) <= kTiny) return fail(kMsgUndefinedTangent);
        x = StoreDouble(SinExt(xe) / c);
        break;
      }
      case kCodeSqr:
        x = StoreDouble(xe * xe);
        break;
      case kCodeSqrt:
        if (xe < 0) return fail(kMsgNegativeRoot);
        x = StoreDouble(std::sqrt(xe));
        break;
      case kCodeAbs:
        x = std::fabs(x);
        break;
      case kCodeArcsin:
        if (std::fabs(xe) < 1) {
          x = StoreDouble(ArcsinExt(x));
        } else if (x == -1) {
          x = -std::bit_cast<double>(kHalfPiBits);
        } else if (x == 1) {
          x = std::bit_cast<double>(kHalfPiBits);
        } else {
          return fail(kMsgBadArcsin);
        }
        break;
      case kCodeArccos:
        if (std::fabs(xe) < 1) {
          x = StoreDouble(kHalfPiExt - ArcsinExt(x));
        } else if (x == -1) {
          x = std::bit_cast<double>(kPiBits);
        } else if (x == 1) {
          x = 0.0;
        } else {
          return fail(kMsgBadArccos);
        }
        break;
      default: {  // kCodeFa
        if (x < 0) return fail(kMsgBadFactorial);
        const int32_t n = RoundInt32(xe);
        if (static_cast<long double>(n) != xe) return fail(kMsgBadFactorial);
        x = FactorialValue(n);
        break;
      }
    }
  }

  if (top == 0) return fail(kMsgEvalBadExpression);
  if (top > 1) message = kMsgEvalBadExpression;
  return stack[top - 1];
}

}  // namespace axo
