/*
 * Tests how compiled postfix programs run against eight variable slots, and the integer power and
 * factorial helpers. EvalFixture compiles a formula, returns early with any compile message, and
 * otherwise evaluates through CaptureOutcome, which records the value, the message and any
 * floating-point fault kind. The cases check exact bits or tolerances, domain messages with the
 * value 0, faults that leave the message empty, and how a message present on entry decides whether
 * the program runs at all. IntPower is compared with a plain multiply loop. Its cancellation
 * points count products per thread and call that thread's installed Interruption handler only
 * while a request is pending.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "expr/messages.h"
#include "expr/postfix.h"
#include "expr/prepare.h"
#include "runtime/cancel.h"
#include "runtime/fp_fault.h"
#include "runtime/numbers.h"
#include "tests/expr_outcome.h"

namespace axo {
namespace {

using test::CaptureOutcome;
using test::Outcome;

// The eight variable slots of the view state, and a formula compiled and run against them.
class EvalFixture : public testing::Test {
 protected:
  // The starting message is what the evaluator sees from an earlier step, which EntryMessageTest
  // relies on.
  Outcome Evaluate(const TPostfixProgram& program, std::string message = "") {
    return CaptureOutcome([&](std::string& m) { return EvaluatePostfix(program, m, slots); },
                          std::move(message));
  }

  // A compile message ends the run with value 0 and no fault, without evaluating. Each call
  // compiles into a fresh zeroed program.
  Outcome Run(std::string_view formula) {
    TPostfixProgram program{};
    std::string message;
    CompilePostfix(formula, message, program);
    if (!message.empty()) return Outcome{0.0, message, std::nullopt};
    return Evaluate(program);
  }

  // The slots hold addresses of these members, so assigning R or S before Run changes what the
  // program reads.
  double K = 0, N = 0, R = 0, S = 0, T = 0, X = 0, Y = 0, Z = 0;
  // The slot order K N R S T X Y Z matches kVariableLetters, as the one-byte test relies on when
  // it expects value 11 plus the letter's index.
  TVariableSlots slots{&K, &N, &R, &S, &T, &X, &Y, &Z};
};

// "Chybný výraz" and a value, or a domain message with the value 0, or no message.
struct EvalCase {
  const char* formula;
  double r;
  double s;
  // Expected value, which is 0 wherever a domain message is expected.
  double value;
  double tolerance;  // 0: the value must be this very double
  std::string_view message;
};

std::ostream& operator<<(std::ostream& os, const EvalCase& c) {
  return os << '"' << c.formula << "\" r=" << c.r << " s=" << c.s;
}

class EvaluateTest : public EvalFixture, public testing::WithParamInterface<EvalCase> {};

// Any fault fails the case at once, because these cases expect either a value or a message.
TEST_P(EvaluateTest, ValueAndMessage) {
  const EvalCase& c = GetParam();
  R = c.r;
  S = c.s;
  const Outcome out = Run(c.formula);
  ASSERT_FALSE(out.fault.has_value());
  EXPECT_EQ(out.message, c.message);
  if (c.tolerance == 0) {
    // A zero tolerance compares bits, so an expected -0.0 fails against +0.0.
    EXPECT_EQ(std::bit_cast<uint64_t>(out.value), std::bit_cast<uint64_t>(c.value)) << out.value;
  } else {
    EXPECT_NEAR(out.value, c.value, c.tolerance);
  }
}

// Half of 1e-9, matching expected values written to nine decimals.
constexpr double kSixDigits = 5e-10;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;

// For the first case with r=1 and s=0, sin(1)*(4+2) ≈ 5.0488259. When two values are left, as in
// "r(s)", the topmost one, s=2, is returned alongside the bad-expression message.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, EvaluateTest,
    testing::Values(EvalCase{"sin(r)*(4+2*cos(s))", 1, 0, 5.048825909, kSixDigits, ""},
                    EvalCase{"cos(r)*(4+2*cos(s))", 1, 0, 3.241813835, kSixDigits, ""},
                    EvalCase{"2*sin(s)", 1, 0, 0, 0, ""},
                    EvalCase{"sin(r)*(4+2*cos(s))", 0.5, 1.5, 1.985528596, kSixDigits, ""},
                    EvalCase{"-sin(r)*s", 1, 2, -1.682941970, kSixDigits, ""},
                    EvalCase{"2^3^2", 0, 0, 64, 0, ""}, EvalCase{"-2^2", 0, 0, -4, 0, ""},
                    EvalCase{"(-2)^3", 0, 0, -8, 0, ""}, EvalCase{"2^(-2)", 0, 0, 0.25, 0, ""},
                    EvalCase{"0^0", 0, 0, 1, 0, ""}, EvalCase{"2^0.5", 0, 0, 1.4142135623730951, 0, ""},
                    EvalCase{"(-8)^(1/3)", 0, 0, 0, 0, kMsgBadPowerBase},
                    EvalCase{"r/s", 1, 0, 0, 0, kMsgDivisionByZero},
                    EvalCase{"ln(r)", 0, 0, 0, 0, kMsgBadLogArgument},
                    EvalCase{"tan(pi/2)", 0, 0, 0, 0, kMsgUndefinedTangent},
                    EvalCase{"sqrt(r)", -1, 0, 0, 0, kMsgNegativeRoot},
                    EvalCase{"arcsin(r)", 1, 0, kHalfPi, 0, ""}, EvalCase{"arccos(r)", -1, 0, kPi, 0, ""},
                    EvalCase{"arcsin(r)", 1.5, 0, 0, 0, kMsgBadArcsin}, EvalCase{"fa(5)", 0, 0, 120, 0, ""},
                    EvalCase{"fa(r)", 2.5, 0, 0, 0, kMsgBadFactorial},
                    EvalCase{"r(s)", 1, 2, 2, 0, kMsgEvalBadExpression}));

// The threshold 1e-15 is the extended value just below 10^-15: the double 1e-15 passes it.
INSTANTIATE_TEST_SUITE_P(Thresholds, EvaluateTest,
                         testing::Values(EvalCase{"r/0.0000000000000001", 1, 0, 0, 0, kMsgDivisionByZero},
                                         EvalCase{"1/0.000000000000001", 0, 0, 1e15, 1, ""},
                                         EvalCase{"r/s", 1, -1e-15, -1e15, 1, ""},
                                         EvalCase{"ln(0.000000000000001)", 0, 0, -34.538776394910684, 1e-12,
                                                  ""},
                                         EvalCase{"ln(r)", 0.9999999e-15, 0, 0, 0, kMsgBadLogArgument},
                                         EvalCase{"r^0.5", 1e-15, 0, 3.1622776601683794e-8, 1e-22, ""},
                                         EvalCase{"r^0.5", 0.9999999e-15, 0, 0, 0, kMsgBadPowerBase}));

// An integer exponent accepts a negative base, as (-2)^2 = 4, while a fractional one refuses zero
// or negative bases. An exponent of -0.0 counts as the whole number 0 and gives 1.
INSTANTIATE_TEST_SUITE_P(
    Powers, EvaluateTest,
    testing::Values(
        EvalCase{"0^2", 0, 0, 0, 0, ""}, EvalCase{"(-2)^2", 0, 0, 4, 0, ""},
        EvalCase{"0^0.5", 0, 0, 0, 0, kMsgBadPowerBase}, EvalCase{"(-2)^0.5", 0, 0, 0, 0, kMsgBadPowerBase},
        EvalCase{"r^s", 2, 2.5, 4 * std::sqrt(2.0), 1e-15, ""}, EvalCase{"r^s", 2, -0.0, 1, 0, ""},
        EvalCase{"r^s", 3, 2.5000000000000004, 15.588457268119903, 1e-14, ""},
        // An exponent that rounds to a whole number but is not one takes the real path.
        EvalCase{"r^s", -2, 2.4999999, 0, 0, kMsgBadPowerBase}, EvalCase{"r^2000000000", 1, 0, 1, 0, ""},
        EvalCase{"r^2000000000", -1, 0, 1, 0, ""}, EvalCase{"r^2000000000", 0, 0, 0, 0, ""},
        EvalCase{"r^2147483647", -1, 0, -1, 0, ""}, EvalCase{"r^2147483647", -0.5, 0, -0.0, 0, ""},
        // 0.9 times five of the smallest denormals rounds back to five of them, for good.
        EvalCase{"r^2147483647", 0.9, 0, 5 * 4.9406564584124654e-324, 0, ""},
        // The exponent -2147483648 is the true power of that magnitude.
        EvalCase{"r^(-2147483648)", 1, 0, 1, 0, ""}, EvalCase{"r^(-2147483648)", -1, 0, 1, 0, ""},
        EvalCase{"r^s", -1, -2147483647, -1, 0, ""}));

// As a worked example, sqr(-3) + sqrt(16) = 9 + 4 = 13. Arguments of 1e19 give exactly 0 for sin
// and cos and the tangent message for tan.
INSTANTIATE_TEST_SUITE_P(
    Functions, EvaluateTest,
    testing::Values(EvalCase{"sin(10000000000000000000)", 0, 0, 0, 0, ""},
                    EvalCase{"cos(10000000000000000000)", 0, 0, 0, 0, ""},
                    EvalCase{"tan(10000000000000000000)", 0, 0, 0, 0, kMsgUndefinedTangent},
                    EvalCase{"tan(r)", 1, 0, 1.5574077246549023, 1e-15, ""},
                    EvalCase{"arcsin(r)", -1, 0, -kHalfPi, 0, ""}, EvalCase{"arccos(r)", 1, 0, 0, 0, ""},
                    EvalCase{"arcsin(r)", 0.5, 0, 0.5235987755982989, 1e-16, ""},
                    EvalCase{"arccos(r)", 0.5, 0, 1.0471975511965979, 2e-16, ""},
                    EvalCase{"arcsin(1.0000001)", 0, 0, 0, 0, kMsgBadArcsin},
                    EvalCase{"arccos(-1.0000001)", 0, 0, 0, 0, kMsgBadArccos},
                    EvalCase{"arctan(1)*4", 0, 0, kPi, 0, ""}, EvalCase{"exp(1)", 0, 0, M_E, 4.5e-16, ""},
                    EvalCase{"exp(-800)", 0, 0, 0, 0, ""}, EvalCase{"sqr(r)+sqrt(s)", -3, 16, 13, 0, ""},
                    EvalCase{"abs(-r)", 2, 0, 2, 0, ""}, EvalCase{"abs(r)", -2, 0, 2, 0, ""},
                    EvalCase{"ln(r)", M_E, 0, 1, 1e-15, ""}));

// FA: the 32-bit factorial up to 12, the true factorial from 13 on.
INSTANTIATE_TEST_SUITE_P(Factorials, EvaluateTest,
                         testing::Values(EvalCase{"fa(0)", 0, 0, 1, 0, ""}, EvalCase{"fa(1)", 0, 0, 1, 0, ""},
                                         EvalCase{"fa(12)", 0, 0, 479001600, 0, ""},
                                         EvalCase{"fa(13)", 0, 0, 6227020800, 0, ""},
                                         EvalCase{"fa(20)", 0, 0, 2432902008176640000, 0, ""},
                                         EvalCase{"fa(170)", 0, 0, 7.257415615307999e306, 2e291, ""},
                                         EvalCase{"fa(-r)", 0, 0, 1, 0, ""},
                                         EvalCase{"fa(-1)", 0, 0, 0, 0, kMsgBadFactorial},
                                         EvalCase{"fa(0.5)", 0, 0, 0, 0, kMsgBadFactorial},
                                         EvalCase{"fa(12.5)", 0, 0, 0, 0, kMsgBadFactorial},
                                         // A negative argument is refused before it is rounded.
                                         EvalCase{"fa(-3000000000)", 0, 0, 0, 0, kMsgBadFactorial}));

// Programs that hand an operator too few values, or leave more than one.
INSTANTIATE_TEST_SUITE_P(Operands, EvaluateTest,
                         testing::Values(EvalCase{"2r", 5, 0, 5, 0, kMsgEvalBadExpression},
                                         EvalCase{"r(s)(2)", 1, 3, 2, 0, kMsgEvalBadExpression},
                                         EvalCase{"r*", 5, 0, 0, 0, kMsgEvalBadExpression},
                                         EvalCase{"*r", 5, 0, 0, 0, kMsgEvalBadExpression},
                                         EvalCase{"(*r)+s", 5, 1, 0, 0, kMsgEvalBadExpression},
                                         EvalCase{"-", 0, 0, 0, 0, kMsgEvalBadExpression},
                                         EvalCase{"+", 0, 0, 0, 0, kMsgEvalBadExpression},
                                         EvalCase{"()", 0, 0, 0, 0, kMsgEvalBadExpression},
                                         EvalCase{"sin()", 0, 0, 0, 0, kMsgEvalBadExpression},
                                         EvalCase{"sin()+r", 5, 0, 0, 0, kMsgEvalBadExpression}));

// Each step computes in extended precision and rounds once to a double. Here the exact sum
// lies just above the midpoint of two doubles: rounded straight to a double it goes up, via
// the extended format it first becomes the midpoint and then goes to the even neighbour, 1.
TEST_F(EvalFixture, ResultRoundedViaTheExtendedFormat) {
  R = 1;
  S = std::ldexp(1.0, -53) + std::ldexp(1.0, -105);
  // Guards the premise: plain double addition gives the upper neighbour, so the next check can
  // only pass through the extended intermediate.
  ASSERT_NE(R + S, 1.0);
  EXPECT_EQ(Run("r+s").value, 1.0);
}

TEST_F(EvalFixture, EachVariableReadsItsOwnSlot) {
  K = 1, N = 2, T = 3, X = 4, Y = 5, Z = 6, R = 7, S = 8;
  // Each variable lands in its own decimal digit: 1 + 20 + 300 + ... + 80000000 = 87654321, so a
  // swapped slot changes the number.
  EXPECT_EQ(Run("k+10*n+100*t+1000*x+10000*y+100000*z+1000000*r+10000000*s").value, 87654321);
}

struct FaultCase {
  const char* formula;
  double r;
  FpFaultKind kind;
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c) {
  return os << '"' << c.formula << "\" r=" << c.r;
}

class FaultTest : public EvalFixture, public testing::WithParamInterface<FaultCase> {};

// A fault ends the evaluation with the message left cleared.
TEST_P(FaultTest, RaisesTheFault) {
  const FaultCase& c = GetParam();
  R = c.r;
  const Outcome out = Run(c.formula);
  EXPECT_EQ(out.fault, c.kind);
  EXPECT_EQ(out.message, "");
}

// "r^(-1100)" at 0.5 underflows to 0 before the division, giving division by zero. At 0.9 the
// power stalls at five of the smallest denormals, as the Powers cases show, and 1 divided by that
// overflows.
INSTANTIATE_TEST_SUITE_P(Faults, FaultTest,
                         testing::Values(FaultCase{"0^(-1)", 0, FpFaultKind::DivisionByZero},
                                         FaultCase{"exp(710)", 0, FpFaultKind::Overflow},
                                         FaultCase{"2^(3000000000)", 0, FpFaultKind::InvalidOperation},
                                         FaultCase{"2^(2147483647.5)", 0, FpFaultKind::InvalidOperation},
                                         FaultCase{"r+r", DBL_MAX, FpFaultKind::Overflow},
                                         FaultCase{"-r-r", DBL_MAX, FpFaultKind::Overflow},
                                         FaultCase{"r*2", DBL_MAX, FpFaultKind::Overflow},
                                         FaultCase{"sqr(r)", 1e155, FpFaultKind::Overflow},
                                         FaultCase{"r/0.5", DBL_MAX, FpFaultKind::Overflow},
                                         FaultCase{"2^1024", 0, FpFaultKind::Overflow},
                                         FaultCase{"2^1024.5", 0, FpFaultKind::Overflow},
                                         // A negative whole exponent forms the positive power first.
                                         FaultCase{"2^(-1100)", 0, FpFaultKind::Overflow},
                                         FaultCase{"r^(-1100)", 0.5, FpFaultKind::DivisionByZero},
                                         FaultCase{"r^(-2147483648)", 2, FpFaultKind::Overflow},
                                         FaultCase{"r^(-2147483648)", 0, FpFaultKind::DivisionByZero},
                                         FaultCase{"r^(-2147483648)", 0.5, FpFaultKind::DivisionByZero},
                                         FaultCase{"r^(-2147483648)", 0.9, FpFaultKind::Overflow},
                                         FaultCase{"fa(171)", 0, FpFaultKind::Overflow},
                                         FaultCase{"fa(2147483647)", 0, FpFaultKind::Overflow},
                                         FaultCase{"fa(2147483648)", 0, FpFaultKind::InvalidOperation},
                                         FaultCase{"fa(2147483647.5)", 0, FpFaultKind::InvalidOperation}));

// The message of an earlier step decides whether the program runs at all.
struct EntryCase {
  std::string_view message;
  bool runs;
};

std::ostream& operator<<(std::ostream& os, const EntryCase& c) {
  return os << '"' << c.message << '"';
}

class EntryMessageTest : public EvalFixture, public testing::WithParamInterface<EntryCase> {};

// The program faults with division by zero whenever it runs, so a fault proves it ran. The two
// compile messages stop it and are returned unchanged. An evaluation or domain message, or none,
// lets it run, and the fault leaves the message empty.
TEST_P(EntryMessageTest, CompilationMessagesStopTheRun) {
  TPostfixProgram program{};
  std::string message;
  CompilePostfix("0^(-1)", message, program);
  const Outcome out = Evaluate(program, std::string(GetParam().message));
  if (GetParam().runs) {
    EXPECT_EQ(out.fault, FpFaultKind::DivisionByZero);
    EXPECT_EQ(out.message, "");
  } else {
    EXPECT_FALSE(out.fault.has_value());
    EXPECT_EQ(out.message, GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Messages, EntryMessageTest,
                         testing::Values(EntryCase{kMsgBadExpression, false}, EntryCase{kMsgBadNumber, false},
                                         EntryCase{kMsgEvalBadExpression, true},
                                         EntryCase{kMsgDivisionByZero, true}, EntryCase{"", true}));

// The program holds only slot references, so one compile serves both sets of variables.
TEST_F(EvalFixture, SameProgramWithNewVariables) {
  TPostfixProgram program{};
  std::string message;
  CompilePostfix("sin(r)*(4+2*cos(s))", message, program);
  R = 1, S = 0;
  EXPECT_NEAR(Evaluate(program).value, 6 * std::sin(1.0), 1e-15);
  R = 0.5, S = 1.5;
  EXPECT_NEAR(Evaluate(program).value, 1.985528596, kSixDigits);
}

// Programs that the compiler never makes still run inside the value stack's 256 cells.
TEST_F(EvalFixture, ProgramWithoutEndMarker) {
  TPostfixProgram program;
  // 256 numbers with no end marker all fit on the value stack. The top one, 2.0, is returned with
  // the bad-expression message because more than one value remains.
  program.fill(TPostfixCell{'$', 1.0});
  program[255].Value = 2.0;
  Outcome out = Evaluate(program);
  EXPECT_EQ(out.value, 2.0);
  EXPECT_EQ(out.message, kMsgEvalBadExpression);

  // Every '+' finds too few operands.
  program.fill(TPostfixCell{'+', 0.0});
  out = Evaluate(program);
  EXPECT_EQ(out.message, kMsgEvalBadExpression);

  // The '(' cells after the number change neither the value nor the message.
  program.fill(TPostfixCell{'(', 0.0});
  program[0] = TPostfixCell{'$', 3.0};
  out = Evaluate(program);
  EXPECT_EQ(out.value, 3.0);
  EXPECT_EQ(out.message, "");
}

// The deepest stack a full program can build: 128 values before the first operator.
TEST_F(EvalFixture, FullProgram) {
  R = 1;
  std::string formula = "r";
  // The parentheses delay every '+', so all 128 R cells are pushed before the 127 additions, 255
  // cells in all. With R=1 the sum is 128.
  for (int i = 1; i < 128; ++i) formula += "+(r";
  formula += std::string(127, ')');
  const Outcome out = Run(formula);
  EXPECT_EQ(out.value, 128);
  EXPECT_EQ(out.message, "");
}

// Any byte as a whole formula: a digit or a variable is a value, a lone operator or sign has
// too few operands, everything else fails preparation.
TEST_F(EvalFixture, EveryOneByteFormulaThroughTheWholePipeline) {
  K = 11, N = 12, R = 13, S = 14, T = 15, X = 16, Y = 17, Z = 18;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(testing::Message() << "byte " << byte);
    const char c = static_cast<char>(byte);
    const std::string formula(1, c);
    // Only ASCII a to z are upper-cased, so bytes above 127 are never treated as letters.
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    const size_t variable = kVariableLetters.find(upper);

    // A rejected formula makes PrepareExpression return the bad-expression text itself, and the
    // run reports that same text.
    std::string coded = std::string(kMsgBadExpression);
    std::string_view message = kMsgBadExpression;
    double value = 0;
    if (c >= '0' && c <= '9') {
      coded = formula, message = "", value = c - '0';
    } else if (upper != 0 && variable != std::string_view::npos) {
      coded = std::string(1, upper), message = "", value = 11 + static_cast<double>(variable);
    } else if (c == '+') {
      // A lone plus prepares to nothing at all, and running the empty program reports the
      // evaluation message.
      coded = "", message = kMsgEvalBadExpression;
    } else if (c == '-') {
      // A lone minus prepares to the single negate code byte.
      coded = std::string(1, static_cast<char>(kCodeNegate)), message = kMsgEvalBadExpression;
    } else if (c == '*' || c == '/' || c == '^') {
      coded = formula, message = kMsgEvalBadExpression;
    }
    EXPECT_EQ(PrepareExpression(formula), coded);
    const Outcome out = Run(formula);
    EXPECT_FALSE(out.fault.has_value());
    EXPECT_EQ(out.message, message);
    EXPECT_EQ(out.value, value);
  }
}

// IntPower may stop early only where the plain loop can no longer change its result.
Outcome PlainIntPower(int64_t n, double x) {
  Outcome out;
  try {
    long double r = 1.0L;
    for (int64_t k = 0; k < std::llabs(n); ++k) r = StoreDouble(r * x);
    out.value = n < 0 ? StoreDouble(CheckedDivide(1.0L, r)) : static_cast<double>(r);
  } catch (const FpFault& fault) {
    out.fault = fault.Kind();
  }
  return out;
}

TEST(IntPower, EqualsThePlainLoop) {
  // The bases cover signed zeros, neighbours of 1, denormals and large magnitudes. These are the
  // values whose repeated products stall, underflow or overflow.
  const double bases[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.5,
                          -0.5,
                          0.9,
                          -0.9,
                          0.6,
                          -0.6,
                          1.5,
                          -1.5,
                          2.0,
                          3.0,
                          0.1,
                          -0.1,
                          1e-300,
                          -1e-300,
                          1e300,
                          0.999,
                          -0.999,
                          1e-320,
                          -1e-320,
                          4.9406564584124654e-324,
                          -4.9406564584124654e-324,
                          0.7071067811865476,
                          std::nextafter(1.0, 2.0),
                          std::nextafter(1.0, 0.0),
                          -std::nextafter(1.0, 0.0)};
  std::vector<int32_t> exponents;
  for (int32_t n = 0; n <= 40; ++n) exponents.push_back(n);
  // Both signs of every magnitude are tried, including around the 1074 to 1076 exponents where
  // halving reaches and passes the smallest denormal.
  for (int32_t n : {63, 64, 100, 1000, 1074, 1075, 1076, 2000, 7000, 20000}) exponents.push_back(n);
  for (double x : bases) {
    for (int32_t magnitude : exponents) {
      for (int32_t n : {magnitude, -magnitude}) {
        const Outcome plain = PlainIntPower(n, x);
        Outcome fast;
        try {
          fast.value = IntPower(n, x);
        } catch (const FpFault& fault) {
          fast.fault = fault.Kind();
        }
        // The fault kind must agree as well as the bits, so stopping early may not hide or change
        // a fault.
        ASSERT_EQ(fast.fault, plain.fault) << x << "^" << n;
        ASSERT_EQ(std::bit_cast<uint64_t>(fast.value), std::bit_cast<uint64_t>(plain.value)) << x << "^" << n;
      }
    }
  }
}

// A long power passes a cancellation point every kStepsPerCancellationPoint products of the
// thread, counted across powers; the thread's interruption is handled there only while it is
// requested.
class PowerCancellationTest : public testing::Test {
 protected:
  // The per-thread step count is reset on entry and exit, so no test inherits steps from another.
  PowerCancellationTest() { RestartStepCount(); }
  ~PowerCancellationTest() override { RestartStepCount(); }

  int points_ = 0;
  // Replaces the default handler, which throws Cancelled, with a counter, so points can be counted
  // without stopping the power.
  Interruption counting_{[this] { ++points_; }};
  // Installs counting_ as this thread's interruption for the fixture's life. It is declared after
  // counting_ because it refers to it.
  const InterruptionScope scope_{counting_};
};

TEST_F(PowerCancellationTest, HandlerRunsAtEveryPointWhileRequested) {
  constexpr int32_t kPoints = 3;
  const double x = std::nextafter(1.0, 2.0);
  // n products are n - 1 steps past the first one.
  const int32_t n = kPoints * static_cast<int32_t>(kStepsPerCancellationPoint) + 1;
  const double quiet = IntPower(n, x);
  EXPECT_EQ(points_, 0);
  // Clears the steps of the unrequested run, so the requested one starts at a fresh count.
  RestartStepCount();
  counting_.Request();
  const double interrupted = IntPower(n, x);
  EXPECT_EQ(points_, kPoints);
  // A handler that returns leaves the result as it is, bit for bit.
  EXPECT_EQ(std::bit_cast<uint64_t>(interrupted), std::bit_cast<uint64_t>(quiet));
  EXPECT_EQ(std::bit_cast<uint64_t>(interrupted), std::bit_cast<uint64_t>(PlainIntPower(n, x).value));
}

TEST_F(PowerCancellationTest, StepsAddUpAcrossShortPowers) {
  counting_.Request();
  const double x = std::nextafter(1.0, 2.0);
  const int32_t n = 1025;  // 1024 steps each
  // The loop makes (kStepsPerCancellationPoint / 1024 - 1) * 1024 steps, 1024 short of a point.
  // The next power, with a negative exponent of the same magnitude, crosses it.
  for (uint32_t k = 1; k < kStepsPerCancellationPoint / 1024; ++k) IntPower(n, x);
  EXPECT_EQ(points_, 0);
  IntPower(-n, x);
  EXPECT_EQ(points_, 1);
}

TEST_F(PowerCancellationTest, DefaultHandlerCancelsTheLongestPower) {
  Interruption cancel;
  // This inner scope takes over from the fixture's counting_ until the block ends.
  const InterruptionScope scope(cancel);
  cancel.Request();
  EXPECT_THROW(IntPower(INT32_MAX, std::nextafter(1.0, 2.0)), Cancelled);
  EXPECT_THROW(IntPower(INT32_MIN, std::nextafter(1.0, 2.0)), Cancelled);
  // Through the evaluator, as a time limit stops a drawing.
  TPostfixProgram program{};
  std::string message;
  CompilePostfix("r+1.0000000000000002^2147483647", message, program);
  ASSERT_EQ(message, "");
  double zero = 0;
  const TVariableSlots slots{&zero, &zero, &zero, &zero, &zero, &zero, &zero, &zero};
  // Cancelled propagates out of EvaluatePostfix, not as a message, so the caller that set the
  // limit stops the whole evaluation.
  EXPECT_THROW(EvaluatePostfix(program, message, slots), Cancelled);
}

// Each thread looks at its own interruption: a request for one leaves the other running.
TEST_F(PowerCancellationTest, RequestsStopOnlyTheirOwnThread) {
  Interruption other;
  other.Request();
  const double x = std::nextafter(1.0, 2.0);
  const int32_t n = 2 * static_cast<int32_t>(kStepsPerCancellationPoint) + 1;
  double inOther = 0;
  std::thread([&] {
    // Only this thread sees the pending request on other. The main thread still has counting_,
    // which was never requested, so points_ stays 0.
    const InterruptionScope scope(other);
    EXPECT_THROW(IntPower(n, x), Cancelled);
    // Set only after the throw was checked, showing the thread body ran to the end.
    inOther = 1;
  }).join();
  EXPECT_EQ(inOther, 1);
  EXPECT_NO_THROW(IntPower(n, x));
  EXPECT_EQ(points_, 0);
}

struct FactorialCase {
  int32_t n;
  int32_t result;
};

std::ostream& operator<<(std::ostream& os, const FactorialCase& c) {
  return os << c.n << '!';
}

class FactorialTest : public testing::TestWithParam<FactorialCase> {};

// Beyond 12 the 32-bit product wraps around; from 34 on it is 0.
TEST_P(FactorialTest, ThirtyTwoBitProduct) {
  // For 33!, the factors hold 16+8+4+2+1 = 31 twos, so the product wraps to 2^31 times an odd
  // number, which is INT32_MIN. 34! has 32 twos. A negative n gives 1.
  EXPECT_EQ(Factorial(GetParam().n), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Values, FactorialTest,
                         testing::Values(FactorialCase{-5, 1}, FactorialCase{0, 1}, FactorialCase{1, 1},
                                         FactorialCase{5, 120}, FactorialCase{12, 479001600},
                                         FactorialCase{13, 1932053504}, FactorialCase{32, INT32_MIN},
                                         FactorialCase{33, INT32_MIN}, FactorialCase{34, 0},
                                         FactorialCase{2147483647, 0}));

}  // namespace
}  // namespace axo
