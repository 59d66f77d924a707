/*
 * Tests how formula text is compiled into a fixed-size postfix program, and the token scanner
 * under it. Cells turns a readable cell notation into expected cells. CompileFixture fills the
 * program with a sentinel and starts the message at a number-error text. Each test can then tell a
 * successful compile, which must clear the message, from a failed one, which must leave every cell
 * untouched. Parameterised cases cover precedence, numbers, failures and formulas short of
 * operands. Separate tests probe the limits on code cells, operator-stack depth, the double range
 * of number tokens and formula length.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "expr/messages.h"
#include "expr/postfix.h"
#include "expr/prepare.h"
#include "runtime/fp_fault.h"
#include "tests/fault_expect.h"

namespace axo {
namespace {

// Programs are written as cells separated by blanks: "$4" a number, "[200]" a code byte,
// any other single character its own kind.
std::vector<TPostfixCell> Cells(std::string_view readable) {
  // Splits on blanks. "$" takes the rest through strtod. "[" uses stoi, which stops at the closing
  // bracket, so "[200]" gives the byte 200. Every cell that is not a number gets the value +0.0,
  // which ExpectProgram compares bit for bit.
  std::vector<TPostfixCell> cells;
  std::istringstream in{std::string(readable)};
  std::string word;
  while (in >> word) {
    if (word[0] == '$') {
      cells.push_back({'$', std::strtod(word.c_str() + 1, nullptr)});
    } else if (word[0] == '[') {
      cells.push_back({static_cast<unsigned char>(std::stoi(word.substr(1))), 0.0});
    } else {
      cells.push_back({static_cast<unsigned char>(word[0]), 0.0});
    }
  }
  return cells;
}

// Fills every cell before a compile, so a cell still equal to it was never written.
constexpr TPostfixCell kSentinel{'?', -7.0};
// A case whose program is this null pointer expects every cell to still hold the sentinel.
constexpr const char* kUntouched = nullptr;

// Compiles into a program filled with a sentinel, so that "not touched" can be seen, and
// with a message left over from an earlier failure.
class CompileFixture : public testing::Test {
 protected:
  // Tests that compile twice refill the program themselves before the second compile.
  CompileFixture() { program.fill(kSentinel); }

  // Both message and program are written through references, so later checks read the fixture's
  // own fields.
  void Compile(std::string_view formula) { CompilePostfix(formula, message, program); }

  // Cells past the listed ones must all be the '%' end marker. For example, "$2 S [200] *" fixes
  // cells 0 to 3 and requires '%' from cell 4 to the last one.
  void ExpectProgram(std::string_view readable) const {
    const std::vector<TPostfixCell> cells = Cells(readable);
    for (size_t i = 0; i < program.size(); ++i) {
      const TPostfixCell expected = i < cells.size() ? cells[i] : TPostfixCell{'%', 0.0};
      ASSERT_EQ(program[i].Kind, expected.Kind) << "cell " << i;
      // Comparing bit patterns tells -0.0 from 0.0 and needs constants such as pi to be the exact
      // double.
      ASSERT_EQ(std::bit_cast<uint64_t>(program[i].Value), std::bit_cast<uint64_t>(expected.Value))
          << "cell " << i;
    }
  }

  void ExpectUntouched() const {
    for (const TPostfixCell& cell : program) {
      ASSERT_EQ(cell.Kind, kSentinel.Kind);
      ASSERT_EQ(cell.Value, kSentinel.Value);
    }
  }

  TPostfixProgram program;
  // Starts as a number-error message so that success is shown by the compile emptying it, and a
  // bad-expression failure is shown by the text changing.
  std::string message = std::string(kMsgBadNumber);
};

struct CompileCase {
  const char* formula;
  const char* program;  // readable cells, or kUntouched
  // Empty means the compile must succeed and clear the message.
  std::string_view message;
};

// Lets gtest print the formula when a parameterised case fails.
std::ostream& operator<<(std::ostream& os, const CompileCase& c) {
  return os << '"' << c.formula << '"';
}

class CompileTest : public CompileFixture, public testing::WithParamInterface<CompileCase> {};

TEST_P(CompileTest, ProgramAndMessage) {
  const CompileCase& c = GetParam();
  Compile(c.formula);
  EXPECT_EQ(message, c.message);
  if (c.program == kUntouched) {
    ExpectUntouched();
  } else {
    ExpectProgram(c.program);
  }
}

// "-2^2" puts negation after the power, "2^3^2" groups to the left, and "-sin(r)*s" negates the
// whole product. Variable letters come out upper-cased.
INSTANTIATE_TEST_SUITE_P(
    Precedence, CompileTest,
    testing::Values(
        CompileCase{"sin(r)*(4+2*cos(s))", "R [200] $4 $2 S [201] * + *", ""},
        CompileCase{"cos(r)*(4+2*cos(s))", "R [201] $4 $2 S [201] * + *", ""},
        CompileCase{"2*sin(s)", "$2 S [200] *", ""}, CompileCase{"-2^2", "$2 $2 ^ [199]", ""},
        CompileCase{"2^3^2", "$2 $3 ^ $2 ^", ""}, CompileCase{"-sin(r)*s", "R [200] S * [199]", ""},
        CompileCase{"-2+3", "$2 [199] $3 +", ""}, CompileCase{"(-r)^2", "R [199] $2 ^", ""},
        CompileCase{"pi*r", "$3.141592653589793 R *", ""}, CompileCase{"r-s-1", "R S - $1 -", ""},
        CompileCase{"8/2/2", "$8 $2 / $2 /", ""}, CompileCase{"sin(r)^2", "R [200] $2 ^", ""},
        CompileCase{"2^sin(r)", "$2 R [200] ^", ""}, CompileCase{"sin(cos(r))", "R [201] [200]", ""},
        CompileCase{"-(r+s)*2", "R S + $2 * [199]", ""}, CompileCase{"abs(-r)", "R [199] [208]", ""},
        CompileCase{"fa(fa(3))", "$3 [211] [211]", ""},
        CompileCase{"k*n*t*x*y*z", "K N * T * X * Y * Z *", ""}));

// A comma is read as a decimal point, and leading zeros are accepted. A malformed number fails
// with the number message and writes nothing, even after a valid prefix as in "r+1..2".
INSTANTIATE_TEST_SUITE_P(NumbersAndFailures, CompileTest,
                         testing::Values(CompileCase{"1.5", "$1.5", ""}, CompileCase{"1,5+r", "$1.5 R +", ""},
                                         CompileCase{"pi", "$3.141592653589793", ""},
                                         CompileCase{"007.50", "$7.5", ""},
                                         CompileCase{"1.2.3", kUntouched, kMsgBadNumber},
                                         CompileCase{"1..2", kUntouched, kMsgBadNumber},
                                         CompileCase{"r+1..2", kUntouched, kMsgBadNumber},
                                         CompileCase{")(", kUntouched, kMsgBadExpression},
                                         CompileCase{"r)+(s", kUntouched, kMsgBadExpression},
                                         CompileCase{"r s", kUntouched, kMsgBadExpression},
                                         CompileCase{"", kUntouched, kMsgBadExpression}));

// Formulas that compile although they cannot be evaluated as written.
INSTANTIATE_TEST_SUITE_P(MissingOperands, CompileTest,
                         testing::Values(CompileCase{"r(s)", "R S", ""}, CompileCase{"2r", "$2 R", ""},
                                         CompileCase{"r*", "R *", ""}, CompileCase{"*r", "R *", ""},
                                         CompileCase{"-", "[199]", ""}, CompileCase{"sin()", "[200]", ""},
                                         CompileCase{"+", "", ""}, CompileCase{"()", "", ""},
                                         CompileCase{"(())", "", ""}));

// The upper-case name is recognised too, and the stored constant is checked bit for bit.
TEST(CompilePostfix, PiIsTheDoubleOfPi) {
  TPostfixProgram program{};
  std::string message;
  CompilePostfix("PI", message, program);
  EXPECT_EQ(program[0].Kind, '$');
  EXPECT_EQ(std::bit_cast<uint64_t>(program[0].Value), UINT64_C(0x400921FB54442D18));
}

// Number tokens are stored as doubles: beyond the range is an overflow fault, below it 0.
TEST_F(CompileFixture, NumberTokenBeyondTheDoubleRange) {
  // One followed by 309 zeros is 1e309, beyond the largest double, so the compile raises an
  // overflow fault before any cell is written. 1e308 still fits.
  ExpectFault([&] { Compile("1" + std::string(309, '0')); }, FpFaultKind::Overflow);
  ExpectUntouched();
  Compile("1" + std::string(308, '0'));
  EXPECT_EQ(message, "");
  ExpectProgram("$1e308");
  // A value of 1e-401 underflows silently to zero instead of faulting.
  Compile("0." + std::string(400, '0') + "1");
  ExpectProgram("$0");
  Compile("0." + std::string(323, '0') + "5");  // the smallest denormal, about 4.9e-324
  ExpectProgram("$4.9406564584124654e-324");
}

// A token that fails still has its digits stored as a number, so a huge one overflows first.
TEST_F(CompileFixture, FailedTokenTooLongForADouble) {
  // The fault escapes the compile as an exception, not as a message.
  EXPECT_THROW(Compile(std::string(400, '1') + "..2"), FpFault);
  ExpectUntouched();
}

// A whole program holds at most 255 code cells; cell 255 always stays an end marker.
std::string Sum(int terms) {
  // n terms make 1 + 2(n-1) cells. 128 terms give 255 cells, filling cells 0 to 254, while 129
  // terms would need 257.
  std::string s = "r";
  for (int i = 1; i < terms; ++i) s += "+r";
  return s;
}

TEST_F(CompileFixture, SumOf128TermsFillsTheProgram) {
  Compile(Sum(128));
  EXPECT_EQ(message, "");
  std::string cells = "R";
  for (int i = 1; i < 128; ++i) cells += " R +";
  ExpectProgram(cells);
}

TEST_F(CompileFixture, SumOf129TermsFails) {
  Compile(Sum(129));
  EXPECT_EQ(message, kMsgBadExpression);
  ExpectUntouched();
}

// The last cells come from the entries left on the operator stack at the end of the text.
TEST_F(CompileFixture, LimitReachedByTheFinalPops) {
  // Sum(127) makes 253 cells, 0 to 252, so the sin and negate codes popped at the end land in
  // cells 253 and 254. Sum(128) needs 257 and fails.
  Compile("-sin(" + Sum(127) + ")");  // 253 + 2 cells
  EXPECT_EQ(message, "");
  EXPECT_EQ(program[253].Kind, kCodeSin);
  EXPECT_EQ(program[254].Kind, kCodeNegate);
  EXPECT_EQ(program[255].Kind, '%');

  program.fill(kSentinel);
  Compile("-sin(" + Sum(128) + ")");
  EXPECT_EQ(message, kMsgBadExpression);
  ExpectUntouched();
}

std::string Nested(int depth) {
  return std::string(depth, '(') + "r" + std::string(depth, ')');
}

TEST_F(CompileFixture, ParenthesesUpTo255Deep) {
  // 255 open parentheses fit on the operator stack; 256 do not.
  Compile(Nested(255));
  EXPECT_EQ(message, "");
  ExpectProgram("R");
  for (int depth : {256, 10000}) {
    program.fill(kSentinel);
    Compile(Nested(depth));
    EXPECT_EQ(message, kMsgBadExpression) << depth;
    ExpectUntouched();
  }
}

// A function code and its "(" are two entries of the operator stack.
TEST_F(CompileFixture, NestedFunctionsFillTheOperatorStack) {
  // The program is R followed by 127 sin codes, cells 0 to 127, with the end marker at 128.
  std::string formula = "(";
  for (int i = 0; i < 127; ++i) formula += "sin(";
  formula += "r" + std::string(128, ')');
  Compile(formula);  // 1 + 2 * 127 = 255 entries
  EXPECT_EQ(message, "");
  EXPECT_EQ(program[127].Kind, kCodeSin);
  EXPECT_EQ(program[128].Kind, '%');

  program.fill(kSentinel);
  // One more "(" makes 256 entries, which is past the limit.
  Compile("(" + formula + ")");
  EXPECT_EQ(message, kMsgBadExpression);
  ExpectUntouched();
}

TEST_F(CompileFixture, FormulaOf32767Characters) {
  // 1 + 2k characters, so the loop stops at exactly 32767 characters, 16384 terms, far beyond the
  // cell limit.
  std::string sum = "R";
  while (sum.size() < 32767) sum += "+R";
  Compile(sum);
  EXPECT_EQ(message, kMsgBadExpression);
  ExpectUntouched();

  // 2 + 32763 + 2 = 32767 characters in one token whose value underflows to zero, so the length
  // itself is accepted.
  Compile("0." + std::string(32763, '0') + "12");  // one number token
  EXPECT_EQ(message, "");
  ExpectProgram("$0");
}

// position is 1-based: 0 and any position past the end find nothing.
struct TokenCase {
  const char* text;
  int position;
  bool found;
  unsigned char kind;
  double value;
  int length;
};

std::ostream& operator<<(std::ostream& os, const TokenCase& c) {
  return os << '"' << c.text << "\" at " << c.position;
}

class ScanTokenTest : public testing::TestWithParam<TokenCase> {};

// value and length keep their previous contents unless a number token is read.
TEST_P(ScanTokenTest, Token) {
  const TokenCase& c = GetParam();
  double value = -1.0;
  unsigned char kind = '?';
  int length = -1;
  // For "12+3" at position 2, the scan starts mid-number and reads just "2" with length 1. "2-3"
  // stops before the minus, while "2E-3" and "2E+3" take the sign into the exponent. A '#' kind
  // marks a malformed number and spans its whole run, as with length 5 for "1.2.3".
  EXPECT_EQ(ScanToken(c.text, c.position, value, kind, length), c.found);
  EXPECT_EQ(kind, c.kind);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(length, c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, ScanTokenTest,
    testing::Values(TokenCase{"1.5*R", 1, true, '$', 1.5, 3}, TokenCase{"1.5*R", 4, true, '*', -1.0, -1},
                    TokenCase{"1.5*R", 5, true, 'R', -1.0, -1}, TokenCase{"1.5*R", 6, false, '?', -1.0, -1},
                    TokenCase{"1.5*R", 0, false, '?', -1.0, -1}, TokenCase{"", 1, false, '?', -1.0, -1},
                    TokenCase{"12+3", 2, true, '$', 2, 1}, TokenCase{".5)", 1, true, '$', 0.5, 2},
                    TokenCase{"5.", 1, true, '$', 5, 2}, TokenCase{"1.2.3", 1, true, '#', 12, 5},
                    TokenCase{"1..2", 1, true, '#', 1, 4}, TokenCase{"2E3*", 1, true, '$', 2000, 3},
                    TokenCase{"2E-3", 1, true, '$', 0.002, 4}, TokenCase{"2E+3+1", 1, true, '$', 2000, 4},
                    TokenCase{"2E", 1, true, '#', 2, 2}, TokenCase{"2-3", 1, true, '$', 2, 1},
                    TokenCase{"\xC8(R)", 1, true, 200, -1.0, -1}));

}  // namespace
}  // namespace axo
