#include "scene/ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <tuple>

namespace axo {
namespace {

constexpr int kMinAuto = 4, kMaxAuto = 8, kGoalAuto = 6;
// Tick numbers beyond this no longer tell neighbouring doubles apart.
constexpr double kMaxTickNumber = 9007199254740992.0;  // 2^53
// Ticks are counted and made only for steps that give at most this many.
constexpr int64_t kMaxCandidateTicks = 1000;

std::string Digits(int64_t n) {
  char text[24];
  return std::string(text, std::to_chars(text, text + sizeof text, n).ptr);
}

// The double nearest to mantissa x 10^exponent, or none beyond the double range.
std::optional<double> DecimalValue(int64_t mantissa, int exponent) {
  const std::string text = Digits(mantissa) + "e" + std::to_string(exponent);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A step of Mantissa x 10^Exponent and the ticks Mantissa x k for k in [First, Last].
struct Step {
  int Mantissa;  // 1, 2, 5 or 25
  int Exponent;
  int64_t First = 0, Last = -1;
  int64_t Count() const { return Last - First + 1; }
};

bool TickInside(const Step& s, int64_t k, double lo, double hi, double slack) {
  const std::optional<double> v = DecimalValue(k * s.Mantissa, s.Exponent);
  return v && *v >= lo - slack && *v <= hi + slack;
}

// Finds the ticks of the step inside the range; false when they cannot be told apart.
bool CountTicks(Step& s, double lo, double hi) {
  const std::optional<double> size = DecimalValue(s.Mantissa, s.Exponent);
  if (!size || *size == 0) return false;
  const double a = lo / *size, b = hi / *size;
  if (!(std::fabs(a) < kMaxTickNumber && std::fabs(b) < kMaxTickNumber)) return false;
  if (b - a > kMaxCandidateTicks) return false;
  const double slack = *size * 1e-6;
  // The quotients are rounded: the ends are checked against the ticks' own values.
  s.First = static_cast<int64_t>(std::ceil(a - 1e-6));
  s.Last = static_cast<int64_t>(std::floor(b + 1e-6));
  while (TickInside(s, s.First - 1, lo, hi, slack)) --s.First;
  while (s.First <= s.Last && !TickInside(s, s.First, lo, hi, slack)) ++s.First;
  while (TickInside(s, s.Last + 1, lo, hi, slack)) ++s.Last;
  while (s.Last >= s.First && !TickInside(s, s.Last, lo, hi, slack)) --s.Last;
  return true;
}

// The place of the leading digit of |n| x 10^exponent (n != 0).
int LeadingPlace(int64_t n, int exponent) {
  return exponent + static_cast<int>(Digits(std::llabs(n)).size()) - 1;
}

std::string FixedLabel(int64_t n, int exponent) {
  std::string digits = Digits(std::llabs(n));
  if (exponent >= 0) {
    if (n != 0) digits.append(static_cast<size_t>(exponent), '0');
  } else {
    const size_t places = static_cast<size_t>(-exponent);
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    digits.insert(digits.size() - places, ".");
  }
  return (n < 0 ? "-" : "") + digits;
}

// |n| x 10^exponent as significant digits without trailing zeros and the leading digit's place.
std::pair<std::string, int> Significant(int64_t n, int exponent) {
  std::string digits = Digits(std::llabs(n));
  const int place = exponent + static_cast<int>(digits.size()) - 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, place};
}

std::string ExponentLabel(int64_t n, int exponent, int decimals) {
  if (n == 0) return "0";
  auto [digits, place] = Significant(n, exponent);
  std::string label = n < 0 ? "-" : "";
  label.push_back(digits[0]);
  if (decimals > 0) {
    label.push_back('.');
    label.append(digits, 1);
    label.append(static_cast<size_t>(decimals) - (digits.size() - 1), '0');
  }
  char power[16];
  std::snprintf(power, sizeof power, "e%c%02d", place < 0 ? '-' : '+', std::abs(place));
  return label + power;
}

// The labels of the ticks numbers[i] x 10^exponent, in one format.
void WriteLabels(AxisTicks& ticks, const std::vector<int64_t>& numbers, int exponent) {
  std::optional<int> lead;
  for (const int64_t n : numbers) {
    if (n == 0) continue;
    const int place = LeadingPlace(n, exponent);
    lead = lead ? std::max(*lead, place) : place;
  }
  ticks.Exponent = lead && (*lead < -4 || *lead >= 6);
  ticks.Decimals = std::max(0, -exponent);
  if (ticks.Exponent) {
    ticks.Decimals = 0;
    for (const int64_t n : numbers) {
      if (n != 0)
        ticks.Decimals =
            std::max(ticks.Decimals, static_cast<int>(Significant(n, exponent).first.size()) - 1);
    }
  }
  for (const int64_t n : numbers)
    ticks.Labels.push_back(ticks.Exponent ? ExponentLabel(n, exponent, ticks.Decimals)
                                          : FixedLabel(n, exponent));
}

// One tick at the value, labelled with the fewest digits that read back as it.
AxisTicks OneValue(double value) {
  char text[32];
  const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
  // "d.ddde+XX" as the integer dddd and the power of ten of its last digit.
  const std::string_view shortest(text, static_cast<size_t>(end - text));
  const size_t e = shortest.find('e');
  std::string digits;
  for (const char c : shortest.substr(0, e))
    if (c >= '0' && c <= '9') digits.push_back(c);
  const int power =
      std::atoi(std::string(shortest.substr(e + 1)).c_str()) - static_cast<int>(digits.size()) + 1;
  const int64_t n = std::atoll(digits.c_str()) * (value < 0 ? -1 : 1);
  AxisTicks ticks;
  ticks.Values = {n == 0 ? 0.0 : value};  // never -0
  WriteLabels(ticks, {n}, n == 0 ? 0 : power);
  return ticks;
}

}  // namespace

AxisTicks NiceTicks(double lo, double hi, int count) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return {};
  if (lo > hi) std::swap(lo, hi);
  if (lo == hi) return OneValue(lo);
  const bool automatic = count <= kAutoTicks;
  const int64_t goal = automatic ? kGoalAuto : std::min(count, kMaxTicks);

  // The powers of ten that can give from one to a few thousand ticks; halves keep hi - lo finite.
  const int top = static_cast<int>(std::floor(std::log10(hi / 2 - lo / 2) + std::log10(2.0)));
  std::optional<Step> best;
  std::tuple<int, int64_t, int, int64_t> bestKey;
  for (int exponent = top - 4; exponent <= top + 1; ++exponent) {
    for (const int mantissa : {1, 2, 5, 25}) {
      Step s{mantissa, mantissa == 25 ? exponent - 1 : exponent};
      if (!CountTicks(s, lo, hi) || s.Count() < 1) continue;
      const int rare = mantissa == 25;  // 2.5 steps give longer labels: the last resort
      const int64_t distance = std::llabs(s.Count() - goal);
      const auto key =
          automatic ? std::tuple<int, int64_t, int, int64_t>{s.Count() < kMinAuto || s.Count() > kMaxAuto,
                                                             rare, distance, s.Count()}
                    : std::tuple<int, int64_t, int, int64_t>{0, distance, rare, s.Count()};
      if (!best || key < bestKey) best = s, bestKey = key;
    }
  }
  if (!best) return OneValue(lo / 2 + hi / 2);

  // Ticks that round to the same double as their neighbour are left out.
  std::vector<int64_t> numbers;
  AxisTicks ticks;
  for (int64_t k = best->First; k <= best->Last; ++k) {
    const double value = *DecimalValue(k * best->Mantissa, best->Exponent);
    if (!ticks.Values.empty() && value == ticks.Values.back()) continue;
    ticks.Values.push_back(value);
    numbers.push_back(k * best->Mantissa);
  }
  WriteLabels(ticks, numbers, best->Exponent);
  return ticks;
}

}  // namespace axo
