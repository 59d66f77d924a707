#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expr/messages.h"
#include "expr/postfix.h"
#include "expr/split_program.h"
#include "runtime/cancel.h"
#include "runtime/fp_fault.h"
#include "tests/expr_outcome.h"

namespace axo {
namespace {

using test::CaptureOutcome;
using test::Outcome;

void ExpectSameOutcome(const Outcome& split, const Outcome& plain) {
  EXPECT_TRUE(split.fault == plain.fault && split.message == plain.message &&
              std::bit_cast<uint64_t>(split.value) == std::bit_cast<uint64_t>(plain.value))
      << "split: " << split << ", plain: " << plain;
}

Outcome Plain(const TPostfixProgram& program, double r, double s, std::string message = "") {
  const double zero = 0.0;
  const TVariableSlots slots{&zero, &zero, &r, &s, &zero, &zero, &zero, &zero};
  return CaptureOutcome([&](std::string& m) { return EvaluatePostfix(program, m, slots); },
                        std::move(message));
}

// The split evaluation at one sample, its parts evaluated as a grid evaluation does: a part
// that fails hands a null pointer to the sample.
class SplitSample {
 public:
  explicit SplitSample(const SplitProgram& split)
      : split_(split), rValues_(split.RPartCount()), sValues_(split.SPartCount()) {}

  void SetR(double r) {
    r_ = r;
    rOk_ = split_.EvaluateRParts(r, rValues_.data());
  }
  void SetS(double s) {
    s_ = s;
    sOk_ = split_.EvaluateSParts(s, sValues_.data());
  }
  bool ROk() const { return rOk_; }
  bool SOk() const { return sOk_; }

  Outcome Evaluate(std::string message = "") const {
    return CaptureOutcome(
        [&](std::string& m) {
          return split_.Evaluate(r_, s_, rOk_ ? rValues_.data() : nullptr, sOk_ ? sValues_.data() : nullptr,
                                 m);
        },
        std::move(message));
  }

 private:
  const SplitProgram& split_;
  std::vector<double> rValues_, sValues_;
  double r_ = 0, s_ = 0;
  bool rOk_ = false, sOk_ = false;
};

TPostfixProgram Compile(std::string_view formula) {
  TPostfixProgram program{};
  std::string message;
  CompilePostfix(formula, message, program);
  EXPECT_EQ(message, "") << formula;
  return program;
}

// Formulas that show where the parts end and in which order failures come.
struct SplitCase {
  const char* formula;
  double r;
  double s;
  int rParts;  // how many values the parts hand to a sample
  int sParts;
  bool rOk;  // whether the parts evaluate at this r and s
  bool sOk;
  std::string_view message;          // of the whole evaluation
  std::optional<FpFaultKind> fault;  // of the whole evaluation
};

std::ostream& operator<<(std::ostream& os, const SplitCase& c) {
  return os << '"' << c.formula << "\" r=" << c.r << " s=" << c.s;
}

class SplitCaseTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCaseTest, PartsAndOutcomeAreThoseOfThePlainEvaluation) {
  const SplitCase& c = GetParam();
  const TPostfixProgram program = Compile(c.formula);
  const SplitProgram split(program);
  EXPECT_EQ(split.RPartCount(), c.rParts);
  EXPECT_EQ(split.SPartCount(), c.sParts);
  SplitSample sample(split);
  sample.SetR(c.r);
  sample.SetS(c.s);
  EXPECT_EQ(sample.ROk(), c.rOk);
  EXPECT_EQ(sample.SOk(), c.sOk);

  const Outcome plain = Plain(program, c.r, c.s);
  EXPECT_EQ(plain.message, c.message);
  EXPECT_EQ(plain.fault, c.fault);
  ExpectSameOutcome(sample.Evaluate(), plain);
}

constexpr auto kNoFault = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Parts, SplitCaseTest,
    testing::Values(SplitCase{"sin(r)*(4+2*cos(s))", 1, 3, 1, 1, true, true, "", kNoFault},
                    SplitCase{"2*sin(s)", 1, 3, 0, 1, true, true, "", kNoFault},
                    // Lone parameters and numbers stay with the sample.
                    SplitCase{"r*s+2", 1, 3, 0, 0, true, true, "", kNoFault},
                    SplitCase{"sin(r)+cos(r)*s", 1, 3, 2, 0, true, true, "", kNoFault},
                    // The variables other than r and s read 0, also inside a part.
                    SplitCase{"cos(x*r)+sin(s)*r", 1, 3, 1, 1, true, true, "", kNoFault},
                    SplitCase{"r+y/z", 1, 3, 1, 0, false, true, kMsgDivisionByZero, kNoFault}));

INSTANTIATE_TEST_SUITE_P(
    FailureOrder, SplitCaseTest,
    testing::Values(
        // Both parts fail; the plain order says which message comes first.
        SplitCase{"ln(r)*sqrt(s)", 0, -1, 1, 1, false, false, kMsgBadLogArgument, kNoFault},
        SplitCase{"sqrt(s)*ln(r)", 0, -1, 1, 1, false, false, kMsgNegativeRoot, kNoFault},
        SplitCase{"exp(1000)*ln(r)", 0, 0, 1, 0, false, true, "", FpFaultKind::Overflow},
        SplitCase{"ln(r)*exp(1000)", 0, 0, 1, 0, false, true, kMsgBadLogArgument, kNoFault},
        // A hoisted part that faults must not fault a sample that fails before reaching it.
        SplitCase{"ln(r*s)+exp(1000)", 0, 1, 1, 0, false, true, kMsgBadLogArgument, kNoFault},
        SplitCase{"sqrt(s)+ln(r*s)*exp(1000)", 1, -1, 1, 1, false, false, kMsgNegativeRoot, kNoFault},
        SplitCase{"r+1/(s-s)", 1, 3, 0, 1, true, false, kMsgDivisionByZero, kNoFault},
        // Failures of the sample itself, after parts that succeed.
        SplitCase{"sin(r)/(s-1)", 1, 1, 1, 1, true, true, kMsgDivisionByZero, kNoFault},
        SplitCase{"sqr(r*s)+ln(r)", 1e200, 1, 1, 0, true, true, "", FpFaultKind::Overflow},
        SplitCase{"(r*s)^(-1)+cos(r)", 0, 2, 2, 0, true, true, "", FpFaultKind::DivisionByZero}));

// Programs whose operands do not add up have no parts and give the plain value and message.
INSTANTIATE_TEST_SUITE_P(
    OddPrograms, SplitCaseTest,
    testing::Values(SplitCase{"r(s)", 1, 2, 0, 0, true, true, kMsgEvalBadExpression, kNoFault},
                    SplitCase{"sin(r)(cos(s))", 1, 2, 0, 0, true, true, kMsgEvalBadExpression, kNoFault},
                    SplitCase{"r*", 5, 2, 0, 0, true, true, kMsgEvalBadExpression, kNoFault},
                    SplitCase{"-", 5, 2, 0, 0, true, true, kMsgEvalBadExpression, kNoFault},
                    SplitCase{"()", 5, 2, 0, 0, true, true, kMsgEvalBadExpression, kNoFault},
                    SplitCase{"sin()+r", 5, 2, 0, 0, true, true, kMsgEvalBadExpression, kNoFault}));

// The message on entry is read as the plain evaluation reads it, on every path of the split one:
// parts, a failed part, and a program kept whole.
TEST(SplitProgram, MessageOnEntry) {
  const std::string_view entries[] = {kMsgBadExpression, kMsgBadNumber, kMsgEvalBadExpression,
                                      kMsgDivisionByZero, ""};
  for (const char* formula : {"(r*s)^(-1)+cos(r)", "ln(r)+s", "r(s)"}) {
    const TPostfixProgram program = Compile(formula);
    const SplitProgram split(program);
    SplitSample sample(split);
    sample.SetR(0);
    sample.SetS(2);
    for (const std::string_view entry : entries) {
      SCOPED_TRACE(testing::Message() << formula << " entered with \"" << entry << '"');
      ExpectSameOutcome(sample.Evaluate(std::string(entry)), Plain(program, 0, 2, std::string(entry)));
    }
  }
}

// A long power in a part is taken once per value of r, and still stops when cancelled.
TEST(SplitProgram, LongPowerInAPartIsCancelled) {
  RestartStepCount();
  const SplitProgram split(Compile("r+1.0000000000000002^2147483647"));
  ASSERT_EQ(split.RPartCount(), 1);
  Interruption cancel;
  const InterruptionScope scope(cancel);
  cancel.Request();
  double value = 0;
  EXPECT_THROW(split.EvaluateRParts(0.5, &value), Cancelled);
  RestartStepCount();
}

// Random formulas from the language's grammar: every function, whole and fractional powers,
// divisions by values near the 1e-15 threshold and numbers that overflow; a few are loose runs
// of tokens whose programs do not add up.
class FormulaGenerator {
 public:
  explicit FormulaGenerator(uint32_t seed) : random_(seed) {}

  std::string Next() { return Pick(6) == 0 ? Tokens() : Sum(0); }

 private:
  uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

  template <size_t N>
  const char* OneOf(const std::array<const char*, N>& choices) {
    return choices[Pick(N)];
  }

  std::string Sum(int depth) {
    std::string text = Product(depth);
    for (uint32_t k = Pick(3); k > 0; --k) text += (Pick(2) ? "+" : "-") + Product(depth);
    return text;
  }

  std::string Product(int depth) {
    std::string text = Power(depth);
    for (uint32_t k = Pick(3); k > 0; --k) text += (Pick(2) ? "*" : "/") + Power(depth);
    return text;
  }

  std::string Power(int depth) {
    std::string text = Signed(depth);
    if (Pick(5) != 0) return text;
    static constexpr std::array<const char*, 9> kExponents = {"2",   "3",   "0",     "(-1)", "(-2)",
                                                              "0.5", "1.5", "(1/3)", "r"};
    return text + "^" + (Pick(4) == 0 ? Primary(depth + 1) : OneOf(kExponents));
  }

  std::string Signed(int depth) { return Pick(8) == 0 ? "(-" + Primary(depth) + ")" : Primary(depth); }

  std::string Primary(int depth) {
    static constexpr std::array<const char*, 12> kFunctions = {
        "sin", "cos", "exp", "ln", "arctan", "tan", "sqr", "sqrt", "abs", "arcsin", "arccos", "fa"};
    static constexpr std::array<const char*, 14> kNumbers = {
        "0",    "1",   "2",   "0.5", "3",   "12", "0.000000000000001", "0.0000000000000001",
        "1000", "710", "170", "171", "0.9", "pi"};
    static constexpr std::array<const char*, 6> kOthers = {"k", "n", "t", "x", "y", "z"};
    const uint32_t choice = depth >= 3 ? Pick(10) : Pick(16);
    if (choice < 3) return "r";
    if (choice < 6) return "s";
    if (choice < 9) return OneOf(kNumbers);
    if (choice < 10) return OneOf(kOthers);
    if (choice < 14) return std::string(OneOf(kFunctions)) + "(" + Sum(depth + 1) + ")";
    return "(" + Sum(depth + 1) + ")";
  }

  std::string Tokens() {
    static constexpr std::array<const char*, 14> kTokens = {"r", "s", "2", "+",    "-",   "*", "/",
                                                            "^", "(", ")", "sin(", "fa(", "x", "0.5"};
    std::string text;
    for (uint32_t k = 1 + Pick(8); k > 0; --k) text += OneOf(kTokens);
    return text;
  }

  std::mt19937 random_;
};

// Parameter values that reach the language's checks: 0, the threshold, the edges of arcsin and
// arccos, negative roots, fractional factorials and products beyond the double range.
constexpr double kGrid[] = {0.0, -0.0, 1e-16, 1e-15, 0.5, 1.0, -1.0, 2.0, -2.5, 3.0, 12.0, 1e200};

TEST(SplitProgram, RandomFormulasGiveThePlainOutcomeAtEverySample) {
  FormulaGenerator generator(20240611);
  int split = 0;
  int fromParts = 0;
  int samples = 0;
  for (int f = 0; f < 1500; ++f) {
    const std::string formula = generator.Next();
    TPostfixProgram program{};
    std::string message;
    CompilePostfix(formula, message, program);
    if (!message.empty()) continue;
    const SplitProgram splitProgram(program);
    split += splitProgram.RPartCount() + splitProgram.SPartCount() > 0;
    SplitSample sample(splitProgram);
    for (const double r : kGrid) {
      sample.SetR(r);
      for (const double s : kGrid) {
        sample.SetS(s);
        const Outcome plain = Plain(program, r, s);
        const Outcome fromSplit = sample.Evaluate();
        ++samples;
        fromParts +=
            sample.ROk() && sample.SOk() && splitProgram.RPartCount() + splitProgram.SPartCount() > 0;
        ASSERT_NO_FATAL_FAILURE(ExpectSameOutcome(fromSplit, plain)) << formula << " r=" << r << " s=" << s;
        if (testing::Test::HasFailure()) return;
      }
    }
  }
  // The property says little unless many samples are taken from parts.
  EXPECT_GT(split, 500);
  EXPECT_GT(fromParts, samples / 8);
}

}  // namespace
}  // namespace axo
