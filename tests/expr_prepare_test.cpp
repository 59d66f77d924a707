/*
 * Checks PrepareExpression, which turns a typed formula either into a coded text or into
 * kMsgBadExpression. Each PrepareCase pairs a formula with its expected result written readably,
 * and Coded turns that readable form into the exact bytes compared. The suites expect letters to
 * come out upper-case, commas as points, function names as single code bytes, PI as P, a leading
 * minus as a code byte and a leading plus dropped. Spaces, unknown letters, misplaced points and
 * signs, and unbalanced parentheses are refused. A last test feeds formulas of 32767 characters.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "expr/messages.h"
#include "expr/prepare.h"

namespace axo {
namespace {

// Coded texts are written with code bytes as their numbers in brackets: "[200](R)".
std::string Coded(std::string_view readable) {
  // Each bracketed decimal becomes one char of that value and everything else is copied, so
  // "[200](R)" gives four bytes: the byte 200, then "(R)". Every '[' needs a ']' after it.
  std::string out;
  for (size_t i = 0; i < readable.size(); ++i) {
    if (readable[i] == '[') {
      const size_t close = readable.find(']', i);
      out += static_cast<char>(std::stoi(std::string(readable.substr(i + 1, close - i - 1))));
      // Jumps to the ']', so the loop's increment resumes just after it.
      i = close;
    } else {
      out += readable[i];
    }
  }
  return out;
}

// A null pointer marks a case that must fail. CodedTextOrMessage compares against it by pointer,
// so any non-null text, even an empty one, is an expected coded result.
constexpr const char* kFails = nullptr;

struct PrepareCase {
  const char* formula;
  const char* coded;  // readable form, or kFails for "Chybny vyraz"
};

std::ostream& operator<<(std::ostream& os, const PrepareCase& c) {
  return os << '"' << c.formula << '"';
}

class PrepareTest : public testing::TestWithParam<PrepareCase> {};

TEST_P(PrepareTest, CodedTextOrMessage) {
  const PrepareCase& c = GetParam();
  const std::string expected = c.coded == kFails ? std::string(kMsgBadExpression) : Coded(c.coded);
  EXPECT_EQ(PrepareExpression(c.formula), expected);
}

INSTANTIATE_TEST_SUITE_P(DefaultsAndCase, PrepareTest,
                         testing::Values(PrepareCase{"sin(r)*(4+2*cos(s))", "[200](R)*(4+2*[201](S))"},
                                         PrepareCase{"cos(r)*(4+2*cos(s))", "[201](R)*(4+2*[201](S))"},
                                         PrepareCase{"2*sin(s)", "2*[200](S)"},
                                         PrepareCase{"Cos(R)", "[201](R)"}, PrepareCase{"1,5*R", "1.5*R"},
                                         PrepareCase{"sqrt(2,25)", "[207](2.25)"},
                                         PrepareCase{"k+n+t+x+y+z", "K+N+T+X+Y+Z"}));

// Adjacent letters must make up a known word: "R*S" passes, but "RS", "SINX" and "SINH(X)" are
// refused. A function name needs its parenthesis, though an empty argument list is kept.
INSTANTIATE_TEST_SUITE_P(
    Words, PrepareTest,
    testing::Values(PrepareCase{"S*R", "S*R"}, PrepareCase{"S+N", "S+N"}, PrepareCase{"R*S", "R*S"},
                    PrepareCase{"SQRT(R*R+S*S)", "[207](R*R+S*S)"}, PrepareCase{"SQR(S)", "[206](S)"},
                    PrepareCase{"T*TAN(T)", "T*[205](T)"}, PrepareCase{"RS", kFails},
                    PrepareCase{"SINX", kFails}, PrepareCase{"SIN", kFails}, PrepareCase{"SIN()", "[200]()"},
                    PrepareCase{"SINH(X)", kFails}, PrepareCase{"COSS(X)", kFails},
                    PrepareCase{"FA(FA(3))", "[211]([211](3))"}, PrepareCase{"ARCTAN(1)*4", "[204](1)*4"},
                    PrepareCase{"ARCSIN(X)+ARCCOS(X)", "[209](X)+[210](X)"},
                    PrepareCase{"ABS(X)*EXP(X)/LN(X)", "[208](X)*[202](X)/[203](X)"},
                    PrepareCase{"A", kFails}, PrepareCase{"B(X)", kFails}, PrepareCase{"Q", kFails}));

// "PI" becomes "P" even before digits or a parenthesis, yet a lone "P" or "E" is refused, and
// "2E3" is no exponent form.
INSTANTIATE_TEST_SUITE_P(PiAndE, PrepareTest,
                         testing::Values(PrepareCase{"PI", "P"}, PrepareCase{"PI*R", "P*R"},
                                         PrepareCase{"PIX", kFails}, PrepareCase{"PI2", "P2"},
                                         PrepareCase{"PI(2)", "P(2)"}, PrepareCase{"P", kFails},
                                         PrepareCase{"E", kFails}, PrepareCase{"E(X)", kFails},
                                         PrepareCase{"2E3", kFails}, PrepareCase{"X*E", kFails},
                                         PrepareCase{"EXP(X)", "[202](X)"}));

INSTANTIATE_TEST_SUITE_P(
    RefusedCharacters, PrepareTest,
    testing::Values(PrepareCase{"SIN(R) * 2", kFails}, PrepareCase{" R", kFails}, PrepareCase{"R ", kFails},
                    PrepareCase{"\xE9", kFails},       // a letter with a diacritic (code page byte)
                    PrepareCase{"r\xC3\xA9", kFails},  // the same letter as UTF-8
                    PrepareCase{"\xC8(R)", kFails},    // a code byte typed into the formula
                    PrepareCase{"G", kFails}, PrepareCase{"R;S", kFails}, PrepareCase{"", kFails}));

// A point needs a digit on each side, but repeated points between digits are not looked at here.
INSTANTIATE_TEST_SUITE_P(Points, PrepareTest,
                         testing::Values(PrepareCase{"1.5", "1.5"}, PrepareCase{".5", kFails},
                                         PrepareCase{"5.", kFails}, PrepareCase{"(.5)", kFails},
                                         PrepareCase{"R.5", kFails}, PrepareCase{"1..2", "1..2"},
                                         PrepareCase{"1.2.3", "1.2.3"}, PrepareCase{".", kFails}));

// A sign is taken only at the start or after '(': a minus becomes a code byte and a plus is
// dropped. After an operator or another sign it is refused.
INSTANTIATE_TEST_SUITE_P(Signs, PrepareTest,
                         testing::Values(PrepareCase{"-X", "[199]X"}, PrepareCase{"+X", "X"},
                                         PrepareCase{"(+X)", "(X)"}, PrepareCase{"X-Y", "X-Y"},
                                         PrepareCase{"X+Y", "X+Y"}, PrepareCase{"ABS(-R)", "[208]([199]R)"},
                                         PrepareCase{"X^(-2)", "X^([199]2)"}, PrepareCase{"X^-2", kFails},
                                         PrepareCase{"2*-X", kFails}, PrepareCase{"--X", kFails},
                                         PrepareCase{"-+X", kFails}, PrepareCase{"X*)", kFails}));

// Operator order is left for later, so these pass unchanged. Unequal counts of parentheses are
// refused, while ")(" with equal counts passes.
INSTANTIATE_TEST_SUITE_P(NotLookedAt, PrepareTest,
                         testing::Values(PrepareCase{"X+", "X+"}, PrepareCase{"*X", "*X"},
                                         PrepareCase{"2X", "2X"}, PrepareCase{")(", ")("},
                                         PrepareCase{"+", ""}, PrepareCase{"-", "[199]"},
                                         PrepareCase{"()", "()"}, PrepareCase{"((X)", kFails},
                                         PrepareCase{"(X))", kFails}));

// Long formulas: the scan is linear and keeps every index inside the text.
TEST(PrepareExpression, FormulaOf32767Characters) {
  std::string sum = "R";
  while (sum.size() < 32767) sum += "+R";
  ASSERT_EQ(sum.size(), 32767u);
  EXPECT_EQ(PrepareExpression(sum), sum);

  const std::string nested = std::string(16383, '(') + "r" + std::string(16383, ')');
  EXPECT_EQ(PrepareExpression(nested), std::string(16383, '(') + "R" + std::string(16383, ')'));

  // (32767 - 1) / 8 = 4095 levels, giving 4095*8 + 1 = 32761 characters.
  const size_t depth = (32767 - 1) / 8;  // "arcsin(" and ")" per level, "1" in the middle
  std::string functions;
  std::string coded;
  for (size_t i = 0; i < depth; ++i) functions += "arcsin(", coded += Coded("[209](");
  functions += "1" + std::string(depth, ')');
  EXPECT_EQ(PrepareExpression(functions), coded + "1" + std::string(depth, ')'));

  EXPECT_EQ(PrepareExpression(std::string(32767, '(')), kMsgBadExpression);
  // The point is the last character with no digit after it, so looking for that digit must stop at
  // the end of the text.
  EXPECT_EQ(PrepareExpression(std::string(32766, '1') + "."), kMsgBadExpression);
}

}  // namespace
}  // namespace axo
