#include <bit>
#include <cmath>
#include <cstdint>

#include "expr/messages.h"
#include "expr/operations.h"
#include "expr/postfix.h"
#include "runtime/cancel.h"
#include "runtime/numbers.h"

namespace axo {
namespace detail {

// 170! is the last factorial below the double range.
constexpr int32_t kLastFiniteFactorial = 170;

// Up to 12 the 32-bit Factorial is exact; beyond it that product wraps, so the true factorial
// is formed in extended precision instead.
double FactorialValue(int32_t n) {
  if (n <= 12) return Factorial(n);
  if (n > kLastFiniteFactorial) RaiseFault(FpFaultKind::Overflow);
  long double product = 1.0L;
  for (int32_t k = 2; k <= n; ++k) product *= k;
  return StoreDouble(product);
}

}  // namespace detail

namespace {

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
  int top = 0;               // number of values on the stack
  std::string_view failure;  // the message of a failed check
  const auto fail = [&] {
    message = failure;
    return 0.0;
  };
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
        stack[top - 1] = detail::ApplyOperator(kind, stack[top - 1], stack[top], failure);
        if (!failure.empty()) [[unlikely]]
          return fail();
        break;
      default:
        if (!detail::IsFunctionCell(kind)) break;  // no compiled program holds another kind
        if (top < 1) [[unlikely]]
          return tooFewOperands();
        stack[top - 1] = detail::ApplyFunction(kind, stack[top - 1], failure);
        if (!failure.empty()) [[unlikely]]
          return fail();
        break;
    }
  }
  return end();  // only a program that no compilation makes has no end marker
}

}  // namespace axo
