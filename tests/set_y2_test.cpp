/*
 * Checks SetY2, which reads three text fields into a TDraw3D's WinX1, WinX2 and WinY1 and returns
 * the upper edge as text with two decimals. The first suite compares the returned text and the
 * stored fields against a table of inputs. The second suite raises floating-point faults and
 * checks which fields were written before the fault. Every expected value matches y1 plus (x2 −
 * x1) times height over width.
 */
#include "sweep/set_y2.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "runtime/fp_fault.h"
#include "tests/fault_expect.h"
#include "view/draw3d.h"

namespace axo {
namespace {

// One table row: the input texts and view size, then the expected text and stored field values.
// For Defaults, -4.2 + 14 × 450 / 750 = 4.2 gives "4.20".
struct SetY2Case {
  const char* name;
  const char *x1, *x2, *y1;
  int32_t width, height;
  const char* text;
  double x1Value, x2Value, y1Value;
};
// Prints only the row name, so a failing row is reported by it.
std::ostream& operator<<(std::ostream& os, const SetY2Case& c) {
  return os << c.name;
}

class SetY2Test : public testing::TestWithParam<SetY2Case> {};

TEST_P(SetY2Test, DerivesTheUpperEdge) {
  const SetY2Case& c = GetParam();
  auto draw = std::make_unique<TDraw3D>();
  EXPECT_EQ(SetY2(*draw, c.x1, c.x2, c.y1, c.width, c.height), c.text);
  EXPECT_EQ(draw->WinX1, c.x1Value);
  EXPECT_EQ(draw->WinX2, c.x2Value);
  EXPECT_EQ(draw->WinY1, c.y1Value);
}

// The lambda turns each row name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Fields, SetY2Test,
    testing::Values(SetY2Case{"Defaults", "-7", "7", "-4.2", 750, 450, "4.20", -7, 7, -4.2},
                    SetY2Case{"ZeroToTen", "0", "10", "0", 750, 450, "6.00", 0, 10, 0},
                    SetY2Case{"Mirrored", "7", "-7", "4.2", 750, 450, "-4.20", 7, -7, 4.2},
                    // Equal edges give the lower edge, rounded to two decimals (half up).
                    SetY2Case{"EqualEdges", "3", "3", "0.125", 750, 450, "0.13", 3, 3, 0.125},
                    // Texts that are not numbers count as the conversion leaves them.
                    SetY2Case{"NotNumbers", "abc", "-3x", "1.5x", 750, 450, "16.80", 0, 3, 15},
                    SetY2Case{"DecimalComma", "-7", "7", "1,5", 750, 450, "9.40", -7, 7, 1},
                    // 4200 / 1000 in extended precision lies just below the double 4.2.
                    SetY2Case{"ResizedView", "-7", "7", "-4.2", 1000, 300, "-0.00", -7, 7, -4.2}),
    [](const testing::TestParamInfo<SetY2Case>& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* name;
  const char *x1, *x2, *y1;
  int32_t width;
  FpFaultKind kind;
  int storedBefore;  // how many of WinX1, WinX2, WinY1 took their new value
};
std::ostream& operator<<(std::ostream& os, const FaultCase& c) {
  return os << c.name;
}

class SetY2FaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(SetY2FaultTest, KeepsTheFieldsStoredBeforeTheFault) {
  const FaultCase& c = GetParam();
  auto draw = std::make_unique<TDraw3D>();
  // Seeding all four fields with 99 makes any store visible, since no faulting case stores 99.
  draw->WinX1 = draw->WinX2 = draw->WinY1 = draw->WinY2 = 99;
  ExpectFault([&] { SetY2(*draw, c.x1, c.x2, c.y1, c.width, 450); }, c.kind);
  const double stored[] = {draw->WinX1, draw->WinX2, draw->WinY1};
  // Field k must change exactly when k < storedBefore, so the fields are stored in the order X1,
  // X2, Y1 and the fault stops the later stores.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(stored[k] != 99, k < c.storedBefore) << k;
  // The upper edge is not stored when a fault occurs.
  EXPECT_EQ(draw->WinY2, 99);
}

// In ViewWithoutWidth all three fields are already stored when the division by the zero width
// faults.
INSTANTIATE_TEST_SUITE_P(
    Faults, SetY2FaultTest,
    testing::Values(FaultCase{"X1TooLarge", "1e400", "7", "-4.2", 750, FpFaultKind::Overflow, 0},
                    FaultCase{"X2TooLarge", "-7", "1e400", "-4.2", 750, FpFaultKind::Overflow, 1},
                    FaultCase{"Y1TooLarge", "-7", "7", "-1e400", 750, FpFaultKind::Overflow, 2},
                    // The fields fit, the upper edge does not.
                    FaultCase{"EdgeTooLarge", "-1.7e308", "1.7e308", "0", 750, FpFaultKind::Overflow, 3},
                    FaultCase{"ViewWithoutWidth", "-7", "7", "-4.2", 0, FpFaultKind::DivisionByZero, 3}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace axo
