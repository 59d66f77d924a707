// Postfix programs: the compiler (ScanToken, CompilePostfix) and the evaluator
// (EvaluatePostfix, IntPower, Factorial). Failures are message texts (expr/messages.h);
// floating-point faults are axo::FpFault exceptions.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace axo {

// The double nearest pi: the value of PI in a formula and of ARCCOS(-1).
inline constexpr double kPi = std::bit_cast<double>(UINT64_C(0x400921FB54442D18));

struct TPostfixCell {
  unsigned char Kind;  // '$' number, a variable letter, an operator, a code byte 199..211, '%' end
  double Value;        // the number of a '$' cell, 0 otherwise
};

// Cells in evaluation order from cell 0; the first '%' ends the program.
using TPostfixProgram = std::array<TPostfixCell, 256>;

// Where the evaluator reads the eight formula variables; they point into the view state.
struct TVariableSlots {
  const double* K;
  const double* N;
  const double* R;
  const double* S;
  const double* T;
  const double* X;
  const double* Y;
  const double* Z;
};

// Reads the token at the 1-based position of a coded text. False past the end (nothing
// written). A number token sets kind '$' (or '#' when it does not convert), value and
// length; any other character sets kind only.
bool ScanToken(std::string_view text, int position, double& value, unsigned char& kind, int& length);

// Compiles a formula as typed. message becomes "" on success or a compilation message;
// program is written whole on success and on an open parenthesis left at the end, and left
// untouched on every other failure. Raises overflow for a number beyond the double range.
void CompilePostfix(std::string_view text, std::string& message, TPostfixProgram& program);

// Runs a program for the current variable values. Returns at once when message holds a
// compilation message; otherwise clears it and sets it when a check fails. With "Chybný
// výraz" for more than one value left it returns the top one; with any other message, 0.
// Reads the program only and allocates nothing unless it sets a message. A long power may be
// stopped at a cancellation point (see IntPower).
double EvaluatePostfix(const TPostfixProgram& program, std::string& message, const TVariableSlots& slots);

// x to a whole power: one multiplication and one rounding to double per unit of |n|
// (-2147483648 counts as 2^31 units). It stops early once the products repeat (0, |x| = 1,
// a denormal that no longer changes), with the result the full loop would give. Each
// product is a step towards a cancellation point (runtime/cancel.h), where an interruption
// may stop the power with Cancelled.
double IntPower(int32_t n, double x);

// n! in 32-bit arithmetic: exact for 0 <= n <= 12, 1 for n <= 1, wrapped modulo 2^32 beyond
// 12 (FA forms the true factorial there instead).
int32_t Factorial(int32_t n);

}  // namespace axo
