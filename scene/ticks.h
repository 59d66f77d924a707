// Ticks of an axis: values at nice numbers inside a range, and their labels as a person writes
// them ("0.5", "-1.5", "1e-06"), all labels of one axis in one format.
#pragma once

#include <string>
#include <vector>

namespace axo {

// Asks for the usual number of ticks: 4 to 8, as near 6 as the range allows.
inline constexpr int kAutoTicks = 0;
// The most ticks an axis can ask for.
inline constexpr int kMaxTicks = 100;

struct AxisTicks {
  std::vector<double> Values;       // increasing
  std::vector<std::string> Labels;  // one for each value
  int Decimals = 0;                 // places after the point in every label (of the mantissa when
                                    // the labels have exponents)
  bool Exponent = false;            // the labels are written with exponents
};

// The ticks in [lo, hi] (either order). The step is 1, 2 or 5 times a power of ten, and 2.5
// times one only where none of those gives 4 to 8 ticks (automatic) or where it comes strictly
// nearer the count asked for (count 1 to kMaxTicks; more counts as kMaxTicks). Of the steps that
// qualify, the one whose number of ticks is nearest the goal wins, the larger on a tie. A tick
// within a millionth of a step outside the range still counts, so that an end the arithmetic
// barely missed keeps its tick.
//
// Each label is the tick's decimal value written exactly: without exponent when the largest
// tick's leading digit stands from the 10^-4 to the 10^5 place (as printf's %g would), every
// label with the step's decimals ("0.0", "0.5", "1.0"); otherwise with exponents ("2e+06",
// "-1.5e-07"), every mantissa with as many decimals as the longest needs, and zero as "0".
// A range of one value (or one too narrow for its size to hold two ticks) gives that value as its
// tick, labelled by the same rule with the fewest digits that read back as it.
// No ticks for a range whose ends are not finite.
AxisTicks NiceTicks(double lo, double hi, int count = kAutoTicks);

}  // namespace axo
