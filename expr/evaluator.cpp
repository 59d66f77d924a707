#include <bit>
#include <cmath>
#include <cstdint>

#include "expr/messages.h"
#include "expr/postfix.h"
#include "expr/prepare.h"
#include "runtime/cancel.h"
#include "runtime/numbers.h"
#include "runtime/sin_cos.h"

namespace axo {
namespace {

// The extended value nearest 10^-15 (just below it), used by "/", "^", LN and TAN.
constexpr long double kTiny = 1e-15L;
constexpr long double kHalfPiExt = 1.570796326794896619231321691639751442L;
constexpr uint64_t kHalfPiBits = UINT64_C(0x3FF921FB54442D18);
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

// x multiplied into 1, count times with a rounding to double after each step. The sequence of
// products is a fixed function of the previous one, so once it repeats a value from two steps
// back it alternates between its last two values for good (0, |x| = 1, a stuck denormal) and
// the rest of the loop is decided by the parity of the steps left. step() runs before each
// product after the first.
template <typename Step>
double RepeatedProduct(uint32_t count, double x, Step step) {
  if (count == 0) return 1.0;
  double older = 1.0;            // the product two steps back
  double last = StoreDouble(x);  // 1 * x
  for (uint32_t k = 2; k <= count; ++k) {
    step();
    const double next = StoreDouble(static_cast<long double>(last) * x);
    if (std::bit_cast<uint64_t>(next) == std::bit_cast<uint64_t>(older)) {
      return (count - k) % 2 == 0 ? next : last;
    }
    older = last;
    last = next;
  }
  return last;
}

// Up to 2^31 products take seconds, so every product is a step towards the thread's next
// cancellation point. A power that ends before that point takes its steps at once.
double CountedProduct(uint32_t count, double x) {
  if (count <= 1 || TakeStepsAtOnce(count - 1)) return RepeatedProduct(count, x, [] {});
  StepCountdown countdown;
  return RepeatedProduct(count, x, [&countdown] { countdown.Step(); });
}

}  // namespace

double IntPower(int32_t n, double x) {
  // The magnitude of -2147483648 is taken as unsigned, so that power is the true one.
  const uint32_t count = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const double r = CountedProduct(count, x);
  return n < 0 ? StoreDouble(CheckedDivide(1.0L, r)) : r;
}

int32_t Factorial(int32_t n) {
  // The product wraps modulo 2^32 as 32-bit arithmetic gives it; from 34 on it is 0 for good.
  uint32_t product = 1;
  for (int32_t k = 2; k <= n && product != 0; ++k) product *= static_cast<uint32_t>(k);
  return static_cast<int32_t>(product);
}

namespace {

// The binary operators; a failed check sets message and yields 0.
inline double ApplyOperator(unsigned char kind, long double a, double b, std::string& message) {
  switch (kind) {
    case '+':
      return StoreDouble(a + b);
    case '-':
      return StoreDouble(a - b);
    case '*':
      return StoreDouble(a * b);
    case '/':
      if (std::fabs(static_cast<long double>(b)) < kTiny) {
        message = kMsgDivisionByZero;
        return 0.0;
      }
      return StoreDouble(a / b);
    default:  // '^'
      return Power(static_cast<double>(a), b, message);
  }
}

// The unary minus and the functions; a failed check sets message and yields 0.
inline double ApplyFunction(unsigned char kind, double x, std::string& message) {
  const long double xe = x;
  const auto fail = [&](std::string_view text) {
    message = text;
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

const double* Slot(const TVariableSlots& slots, unsigned char kind) {
  switch (kind) {
    case 'K':
      return slots.K;
    case 'N':
      return slots.N;
    case 'R':
      return slots.R;
    case 'S':
      return slots.S;
    case 'T':
      return slots.T;
    case 'X':
      return slots.X;
    case 'Y':
      return slots.Y;
    default:
      return slots.Z;
  }
}

}  // namespace

double EvaluatePostfix(const TPostfixProgram& program, std::string& message, const TVariableSlots& slots) {
  if (message == kMsgBadExpression || message == kMsgBadNumber) return 0.0;
  message.clear();

  // One push per cell at most, so 256 values always suffice.
  double stack[256];
  int top = 0;  // number of values on the stack
  const auto tooFewOperands = [&] {
    message = kMsgEvalBadExpression;
    return 0.0;
  };
  const auto end = [&] {
    if (top == 0) return tooFewOperands();
    if (top > 1) message = kMsgEvalBadExpression;
    return stack[top - 1];
  };

  for (const TPostfixCell& cell : program) {
    const unsigned char kind = cell.Kind;
    switch (kind) {
      case '%':
        return end();
      case '$':
        stack[top++] = cell.Value;
        break;
      case 'K':
      case 'N':
      case 'R':
      case 'S':
      case 'T':
      case 'X':
      case 'Y':
      case 'Z':
        stack[top++] = *Slot(slots, kind);
        break;
      case '+':
      case '-':
      case '*':
      case '/':
      case '^':
        if (top < 2) [[unlikely]]
          return tooFewOperands();
        --top;
        stack[top - 1] = ApplyOperator(kind, stack[top - 1], stack[top], message);
        if (!message.empty()) [[unlikely]]
          return 0.0;
        break;
      default:
        if (kind < kCodeNegate || kind > kCodeFa) break;  // no compiled program holds another kind
        if (top < 1) [[unlikely]]
          return tooFewOperands();
        stack[top - 1] = ApplyFunction(kind, stack[top - 1], message);
        if (!message.empty()) [[unlikely]]
          return 0.0;
        break;
    }
  }
  return end();  // only a program that no compilation makes has no end marker
}

}  // namespace axo
