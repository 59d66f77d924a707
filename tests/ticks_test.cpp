#include "scene/ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace axo {
namespace {

struct TickCase {
  const char* name;
  double lo, hi;
  int count;
  std::vector<std::string> labels;
};
std::ostream& operator<<(std::ostream& os, const TickCase& c) {
  return os << c.name;
}

class NiceTicksTest : public testing::TestWithParam<TickCase> {};

// Every label is the decimal its tick stands for: read back, it is that tick's double.
TEST_P(NiceTicksTest, ChoosesTicksAndWritesTheirLabels) {
  const TickCase& c = GetParam();
  const AxisTicks ticks = NiceTicks(c.lo, c.hi, c.count);
  EXPECT_EQ(ticks.Labels, c.labels);
  ASSERT_EQ(ticks.Values.size(), ticks.Labels.size());
  for (size_t k = 0; k < ticks.Values.size(); ++k) {
    EXPECT_EQ(std::strtod(ticks.Labels[k].c_str(), nullptr), ticks.Values[k]) << ticks.Labels[k];
    if (k > 0) {
      EXPECT_LT(ticks.Values[k - 1], ticks.Values[k]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, NiceTicksTest,
    testing::Values(
        // The usual surfaces: 4 to 8 ticks, steps of 1, 2 or 5 times a power of ten.
        TickCase{"TorusWidth", -6, 6, kAutoTicks, {"-6", "-4", "-2", "0", "2", "4", "6"}},
        TickCase{"TorusHeight", -2, 2, kAutoTicks, {"-2", "-1", "0", "1", "2"}},
        TickCase{"FullTurn", 0, 6.28, kAutoTicks, {"0", "1", "2", "3", "4", "5", "6"}},
        TickCase{"HalfTurnOnward", 3.14, 6.28, kAutoTicks, {"3.5", "4.0", "4.5", "5.0", "5.5", "6.0"}},
        TickCase{"UnitRange", 0, 1, kAutoTicks, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        TickCase{"Symmetric", -1, 1, kAutoTicks, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        TickCase{"Hundred", 0, 100, kAutoTicks, {"0", "20", "40", "60", "80", "100"}},
        TickCase{"Reversed", 100, 0, kAutoTicks, {"0", "20", "40", "60", "80", "100"}},
        TickCase{"TieTakesTheLargerStep", 0, 7, kAutoTicks, {"0", "2", "4", "6"}},
        // Neither 0.2 (9 ticks) nor 0.5 (3 ticks) fits: steps of 2.5 times a power of ten do.
        TickCase{
            "QuarterSteps", 0.1, 1.9, kAutoTicks, {"0.25", "0.50", "0.75", "1.00", "1.25", "1.50", "1.75"}},
        // The ends of sin and cos fall short of 2 by an ulp; the ticks at 2 stay.
        TickCase{"EndsBarelyMissed",
                 -1.9999999999999996,
                 1.9999999999999996,
                 kAutoTicks,
                 {"-2", "-1", "0", "1", "2"}},
        TickCase{"TenThousandths",
                 0,
                 0.0005,
                 kAutoTicks,
                 {"0.0000", "0.0001", "0.0002", "0.0003", "0.0004", "0.0005"}},
        // Exponents for the small and the large; zero stays "0".
        TickCase{"Small", 0, 1e-5, kAutoTicks, {"0", "2e-06", "4e-06", "6e-06", "8e-06", "1e-05"}},
        TickCase{"SmallAcrossZero",
                 -3e-7,
                 1.2e-6,
                 kAutoTicks,
                 {"-2.0e-07", "0", "2.0e-07", "4.0e-07", "6.0e-07", "8.0e-07", "1.0e-06", "1.2e-06"}},
        TickCase{"Large", 0, 2e6, kAutoTicks, {"0", "5.0e+05", "1.0e+06", "1.5e+06", "2.0e+06"}},
        TickCase{"BelowAMillion", 0, 999999, kAutoTicks, {"0", "200000", "400000", "600000", "800000"}},
        TickCase{"NarrowFarFromZero",
                 1e10,
                 1.00000001e10,
                 kAutoTicks,
                 {"1.000000000e+10", "1.000000002e+10", "1.000000004e+10", "1.000000006e+10",
                  "1.000000008e+10", "1.000000010e+10"}},
        TickCase{"WholeDoubleRange",
                 -1.7e308,
                 1.7e308,
                 kAutoTicks,
                 {"-1.5e+308", "-1.0e+308", "-5.0e+307", "0", "5.0e+307", "1.0e+308", "1.5e+308"}},
        TickCase{"Subnormal", 1e-310, 5e-310, kAutoTicks, {"1e-310", "2e-310", "3e-310", "4e-310", "5e-310"}},
        // A count asked for: the step whose number of ticks comes nearest.
        TickCase{"ThreeAskedFor", 1, 2, 3, {"1.0", "1.5", "2.0"}},
        TickCase{"TwentyAskedFor", 0, 1, 20, {"0.00", "0.05", "0.10", "0.15", "0.20", "0.25", "0.30",
                                              "0.35", "0.40", "0.45", "0.50", "0.55", "0.60", "0.65",
                                              "0.70", "0.75", "0.80", "0.85", "0.90", "0.95", "1.00"}},
        TickCase{"OneAskedFor", 0, 9, 1, {"0"}},
        // A flat axis: its one value, in the shortest text that reads back as it.
        TickCase{"OneValue", 0.3, 0.3, kAutoTicks, {"0.3"}},
        TickCase{"OneComputedValue", 0.1 + 0.2, 0.1 + 0.2, kAutoTicks, {"0.30000000000000004"}},
        TickCase{"NegativeZero", -0.0, -0.0, kAutoTicks, {"0"}},
        TickCase{"OneLargeValue", 2.5e6, 2.5e6, kAutoTicks, {"2.5e+06"}},
        TickCase{"OneSmallValue", -1.25e-7, -1.25e-7, kAutoTicks, {"-1.25e-07"}},
        TickCase{"OneWholeValue", 300, 300, kAutoTicks, {"300"}},
        TickCase{"TooNarrowForTwoTicks",
                 1e300,
                 std::nextafter(1e300, 2e300),
                 kAutoTicks,
                 {"1.0000000000000000e+300", "1.0000000000000002e+300"}},
        TickCase{"NotFinite", 0, std::numeric_limits<double>::infinity(), kAutoTicks, {}},
        TickCase{"NotANumber", std::nan(""), 1, kAutoTicks, {}}),
    [](const testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

// However the range lies, automatic ticks number 4 to 8 and their step is the same throughout.
TEST(NiceTicksSweep, FourToEightEvenlySpacedTicks) {
  for (double lo = -3.7; lo < 3; lo += 0.37) {
    for (double width = 0.013; width < 5e4; width *= 1.7) {
      const AxisTicks ticks = NiceTicks(lo, lo + width);
      ASSERT_GE(ticks.Values.size(), 4u) << lo << " " << width;
      ASSERT_LE(ticks.Values.size(), 8u) << lo << " " << width;
      const double step = ticks.Values[1] - ticks.Values[0];
      for (size_t k = 1; k < ticks.Values.size(); ++k)
        EXPECT_NEAR(ticks.Values[k] - ticks.Values[k - 1], step, step * 1e-9);
      EXPECT_GE(ticks.Values.front(), lo - step * 1e-6);
      EXPECT_LE(ticks.Values.back(), lo + width + step * 1e-6);
    }
  }
}

}  // namespace
}  // namespace axo
