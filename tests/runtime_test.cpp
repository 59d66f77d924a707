/*
 * Tests the numeric runtime: ParseReal's value and error position, the narrowing of long doubles
 * to double in FieldValue and StoreDouble, CheckedDivide and RoundInt32 with the floating point
 * faults they raise, the cached SinExt and CosExt, and the decimal text formatters. Faults are
 * checked through ExpectFault, which takes a callable and the FpFaultKind it must raise. Parsing
 * works in long double, so values beyond double range parse without error but fault when stored as
 * double. Parameterised cases print their input, so a failing case names itself.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/decimal_text.h"
#include "runtime/fp_fault.h"
#include "runtime/number_text.h"
#include "runtime/numbers.h"
#include "runtime/parse_real.h"
#include "runtime/sin_cos.h"
#include "tests/fault_expect.h"

namespace axo {
namespace {

TEST(FpFault, Texts) {
  // Each FpFaultKind has a fixed message that what() returns.
  EXPECT_STREQ(FpFault(FpFaultKind::InvalidOperation).what(), "Invalid floating point operation");
  EXPECT_STREQ(FpFault(FpFaultKind::DivisionByZero).what(), "Floating point division by zero");
  EXPECT_STREQ(FpFault(FpFaultKind::Overflow).what(), "Floating point overflow");
}

struct ParseCase {
  const char* text;
  long double value;
  // 0 on success, otherwise the 1-based position of the first character that is not accepted, or
  // one past the end when the text stops too early.
  int errorPos;
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
  return os << '"' << c.text << '"';
}

class ParseRealTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseRealTest, ValueAndErrorPosition) {
  const ParseCase& c = GetParam();
  const ParseRealResult r = ParseReal(c.text);
  EXPECT_EQ(r.ErrorPos, c.errorPos);
  EXPECT_EQ(r.Value, c.value);
  // EXPECT_EQ treats -0 and +0 as equal, so the sign bit is compared separately.
  EXPECT_EQ(std::signbit(r.Value), std::signbit(c.value));
}

// A lone point, with or without a sign or an exponent, reads as zero; leading spaces are skipped
// but a tab is not, so a tab fails at position 1 while three spaces fail only at 4, past the end;
// a bad exponent leaves the value at the mantissa digits, as with 1E5x giving 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseRealTest,
    testing::Values(ParseCase{"1.5", 1.5L, 0}, ParseCase{"-4.2", -4.2L, 0}, ParseCase{"0.1", 0.1L, 0},
                    ParseCase{"  +7", 7, 0}, ParseCase{"2E3", 2000, 0}, ParseCase{"1e-2", 0.01L, 0},
                    ParseCase{"5.", 5, 0}, ParseCase{".5", 0.5L, 0}, ParseCase{".", 0, 0},
                    ParseCase{"-.", -0.0L, 0}, ParseCase{".E5", 0, 0}, ParseCase{"-0", -0.0L, 0},
                    ParseCase{"1e-5000", 0, 0},
                    // Failures: the mantissa digits read so far, unsigned, and the position.
                    ParseCase{"1.5x", 15, 4}, ParseCase{"-3x", 3, 3}, ParseCase{"1,5", 1, 2},
                    ParseCase{"", 0, 1}, ParseCase{"7 ", 7, 2}, ParseCase{"+", 0, 2}, ParseCase{"-", 0, 2},
                    ParseCase{"E5", 0, 1}, ParseCase{"   ", 0, 4}, ParseCase{"1E", 1, 3},
                    ParseCase{"1e+", 1, 4}, ParseCase{"1E5x", 1, 4}, ParseCase{"1.2.3", 12, 4},
                    ParseCase{"abc", 0, 1}, ParseCase{"\t5", 0, 1}, ParseCase{"--1", 0, 2}));

TEST(ParseReal, HugeDigitStrings) {
  const std::string digits400(400, '9');
  // Four hundred nines are accepted without error.
  EXPECT_EQ(ParseReal(digits400).ErrorPos, 0);
  EXPECT_TRUE(std::isfinite(ParseReal(digits400).Value));  // about 1e400 fits the extended range
  EXPECT_GT(ParseReal(digits400 + "x").Value, 1e399L);     // the failure value keeps all digits
  // 1e5000 lies beyond even the long double range and becomes infinity, as do 6000 ones.
  EXPECT_TRUE(std::isinf(ParseReal("1e5000").Value));
  EXPECT_TRUE(std::isinf(ParseReal(std::string(6000, '1')).Value));
  EXPECT_EQ(ParseReal("0." + std::string(5000, '0') + "1").Value, 0);  // underflow is silent
  // An exponent too long for any integer type still parses without an error position.
  EXPECT_EQ(ParseReal("1e99999999999999999999").ErrorPos, 0);
}

TEST(FieldValue, StoresAsDoubleAndRaisesOverflowBeyondIt) {
  EXPECT_EQ(FieldValue("6.28"), 6.28);
  // On a parse failure FieldValue returns the failure value, here the digits 15, rather than
  // faulting.
  EXPECT_EQ(FieldValue("1.5x"), 15.0);
  // DBL_MAX itself still fits.
  EXPECT_EQ(FieldValue("1.7976931348623157e308"), DBL_MAX);
  for (const char* text : {"1e309", "1e4000", "1e5000", "-1e400"}) {
    ExpectFault([&] { FieldValue(text); }, FpFaultKind::Overflow);
  }
  // A failed parse whose digits exceed the double range still raises overflow.
  ExpectFault([&] { FieldValue(std::string(400, '9') + "x"); }, FpFaultKind::Overflow);
}

TEST(StoreDouble, OverflowOnlyWhenTheRoundedValueDoesNotFit) {
  // A value just above DBL_MAX rounds to DBL_MAX when stored, so only a value that rounds beyond
  // it overflows.
  EXPECT_EQ(StoreDouble(static_cast<long double>(DBL_MAX) * (1 + 1e-18L)), DBL_MAX);
  ExpectFault([] { StoreDouble(static_cast<long double>(DBL_MAX) * 2); }, FpFaultKind::Overflow);
  // Infinity counts as overflow, and NaN as an invalid operation.
  ExpectFault([] { StoreDouble(-std::numeric_limits<long double>::infinity()); }, FpFaultKind::Overflow);
  ExpectFault([] { StoreDouble(std::numeric_limits<long double>::quiet_NaN()); },
              FpFaultKind::InvalidOperation);
  EXPECT_EQ(StoreDouble(1e-400L), 0.0);  // underflow is silent
}

TEST(CheckedDivide, ZeroDivisors) {
  EXPECT_EQ(CheckedDivide(1, 4), 0.25L);
  ExpectFault([] { CheckedDivide(1, 0); }, FpFaultKind::DivisionByZero);
  // A negative zero divisor is still a division by zero.
  ExpectFault([] { CheckedDivide(-1, -0.0L); }, FpFaultKind::DivisionByZero);
  // 0 / 0 is an invalid operation rather than a division by zero.
  ExpectFault([] { CheckedDivide(0, 0); }, FpFaultKind::InvalidOperation);
}

struct RoundCase {
  long double x;
  int32_t expected;
};
std::ostream& operator<<(std::ostream& os, const RoundCase& c) {
  return os << static_cast<double>(c.x);
}
class RoundInt32Test : public testing::TestWithParam<RoundCase> {};
TEST_P(RoundInt32Test, TiesToEven) {
  EXPECT_EQ(RoundInt32(GetParam().x), GetParam().expected);
}
// -2147483648.5 ties to the even -2147483648, which fits.
INSTANTIATE_TEST_SUITE_P(Values, RoundInt32Test,
                         testing::Values(RoundCase{0.5L, 0}, RoundCase{1.5L, 2}, RoundCase{2.5L, 2},
                                         RoundCase{-0.5L, 0}, RoundCase{-1.5L, -2}, RoundCase{0.49999L, 0},
                                         RoundCase{2147483647.4L, 2147483647},
                                         RoundCase{-2147483648.5L, -2147483647 - 1}));

TEST(RoundInt32, OutOfRangeIsInvalid) {
  // 2147483647.5 ties to the even 2147483648, one past INT32_MAX, so it faults like the plainly
  // out-of-range values.
  for (long double x : {2147483647.5L, -2147483649.0L, 1e10L, -1e300L}) {
    ExpectFault([x] { RoundInt32(x); }, FpFaultKind::InvalidOperation);
  }
  ExpectFault([] { RoundInt32(std::numeric_limits<long double>::quiet_NaN()); },
              FpFaultKind::InvalidOperation);
}

// The cached values must be exactly sinl and cosl, however arguments repeat and collide and
// whichever of the two is asked for first.
TEST(SinCos, CachedValuesAreThoseOfTheLibrary) {
  // Besides the fixed arguments, 200 more follow, spaced evenly from -3.
  std::vector<long double> args = {0.0L, -0.0L, 1.0L, -1.0L, 0.1L, 3.141592653589793L, 1e18L, -7.5L};
  for (int k = 0; k < 200; ++k) args.push_back(k * 0.0628L - 3);
  for (int pass = 0; pass < 3; ++pass) {
    for (size_t k = 0; k < args.size(); ++k) {
      // 37 shares no factor with the 208 arguments, so each pass visits all of them in a scattered
      // order that shifts with pass.
      const long double x = args[(k * 37 + pass) % args.size()];
      // On alternate calls sin or cos is asked first, so both orders of filling a cache entry are
      // exercised.
      const long double sin = (k + pass) % 2 ? SinExt(x) : 0, cos = CosExt(x);
      if ((k + pass) % 2) {
        EXPECT_EQ(sin, std::sin(x));
        EXPECT_EQ(std::signbit(sin), std::signbit(std::sin(x)));
      }
      EXPECT_EQ(cos, std::cos(x));
      // Sin asked again after cos must still match the library, whichever entry now holds x.
      EXPECT_EQ(SinExt(x), std::sin(x));
    }
  }
}

// Arguments that share a cache slot, asked for in turns: each displaces the other, and a
// value must never be taken from the entry of another argument.
TEST(SinCos, ArgumentsSharingASlotDisplaceEachOther) {
  // +0 first: a fresh table's entries hold its key with nothing computed yet.
  std::vector<long double> sharing{0.0L};
  // Among more arguments than slots some share the slot of +0.
  for (int k = 1; sharing.size() < 6 && k < 100 * static_cast<int>(kSinCosCacheSlots); ++k) {
    // Searches outward from 0 in steps of 0.001, both signs, until five arguments sharing the slot
    // of +0 are found.
    for (const long double x : {k * 0.001L, -k * 0.001L}) {
      if (SinCosCacheSlot(x) == SinCosCacheSlot(0.0L) && sharing.size() < 6) sharing.push_back(x);
    }
  }
  // The search is bounded, so too few colliding arguments fail here rather than loop.
  ASSERT_EQ(sharing.size(), 6u);
  for (int pass = 0; pass < 3; ++pass) {
    for (size_t k = 0; k < sharing.size(); ++k) {
      const long double x = sharing[(k + pass) % sharing.size()];
      SCOPED_TRACE(testing::Message() << "argument " << static_cast<double>(x));
      // Pass 1 skips sin, so in that pass cos is asked first for each argument.
      if (pass != 1) {
        EXPECT_EQ(SinExt(x), std::sin(x));
      }
      EXPECT_EQ(CosExt(x), std::cos(x));
      // The sign of sin matters for the negative arguments.
      EXPECT_EQ(std::signbit(SinExt(x)), std::signbit(std::sin(x)));
    }
  }
}

TEST(SinCos, ZeroFromTwoToTheSixtyThree) {
  // 1e19 is beyond kTrigLimit, so both give 0.
  EXPECT_EQ(SinExt(1e19L), 0);
  EXPECT_EQ(CosExt(-1e19L), 0);
  EXPECT_EQ(SinExt(kTrigLimit), 0);
  const long double below = std::nextafter(kTrigLimit, 0.0L);
  // The largest long double below kTrigLimit still gets the library's value.
  EXPECT_EQ(SinExt(below), std::sin(below));
  EXPECT_EQ(CosExt(1), std::cos(1.0L));
}

struct TextCase {
  double value;
  const char* text;
};
std::ostream& operator<<(std::ostream& os, const TextCase& c) {
  return os << c.text;
}
class TwoDecimalTextTest : public testing::TestWithParam<TextCase> {};
TEST_P(TwoDecimalTextTest, Formats) {
  EXPECT_EQ(TwoDecimalText(GetParam().value), GetParam().text);
}
// Fixed notation holds up to at least 1e20; from 1e36 the text is an exponent form with a space in
// place of a plus sign, one decimal and a signed four-digit exponent, and 9.96e40 rounds up into
// the exponent; -0.001 keeps its minus sign, but -0.0 does not.
INSTANTIATE_TEST_SUITE_P(
    Values, TwoDecimalTextTest,
    testing::Values(TextCase{4.2, "4.20"}, TextCase{-4.2, "-4.20"}, TextCase{6, "6.00"},
                    TextCase{0.125, "0.13"},  // half up after the exact expansion
                    TextCase{0.015, "0.02"},  // 0.01499999... becomes 0.01500... at 17 places first
                    TextCase{0.995, "1.00"},  // likewise, with a carry into the integer part
                    TextCase{0.105, "0.11"},
                    TextCase{9.995, "9.99"},  // 9.99499999999999922 stays below the half
                    TextCase{99.995, "100.00"}, TextCase{123.456, "123.46"}, TextCase{-0.001, "-0.00"},
                    TextCase{-0.0, "0.00"}, TextCase{0, "0.00"}, TextCase{999.999, "1000.00"},
                    TextCase{1e20, "100000000000000000000.00"}, TextCase{6e39, " 6.0E+0039"},
                    TextCase{-6e39, "-6.0E+0039"}, TextCase{9.96e40, " 1.0E+0041"},
                    TextCase{1e36, " 1.0E+0036"}, TextCase{1.7976931348623157e308, " 1.8E+0308"}));

// The text of a number in a field, a scene or a command reads back as the very double, in its
// shortest form; near a value, as short as the tolerance allows.
TEST(NumberTextTest, ReadsBackAsTheSameDouble) {
  for (const double value : {0.0, -6.3, 7.7777777777777777, 0.1 + 0.2, 1e300, -2.5e-310,
                             1.7976931348623157e308, 123456789012345678.0, 4.9406564584124654e-324}) {
    // ExactNumberText gives the shortest text that ParseReal reads back as the same double,
    // subnormals down to the smallest positive one included.
    const std::string text = ExactNumberText(value);
    EXPECT_EQ(static_cast<double>(ParseReal(text).Value), value) << text;
  }
  EXPECT_EQ(ExactNumberText(-6.3), "-6.3");
  EXPECT_EQ(ExactNumberText(420), "420");
  // The second argument asks for that many significant digits, 17 here, which shows the stored
  // double's error.
  EXPECT_EQ(ExactNumberText(0.1, 17), "0.10000000000000001");
  // NearNumberText may drop digits while the text stays within the tolerance: 2.34 differs by
  // 1e-10, under 1e-6.
  EXPECT_EQ(NearNumberText(2.3399999999, 1e-6), "2.34");
  // With a tolerance of 1e-12 no digit of -3.266932302 can be dropped.
  EXPECT_EQ(NearNumberText(-3.266932302, 1e-12), "-3.266932302");
}

}  // namespace
}  // namespace axo
