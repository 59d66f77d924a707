#include "runtime/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "runtime/parse_real.h"

namespace axo {
namespace {

std::string Format(double value, int precision) {
  char buffer[64];
  const std::to_chars_result end = precision == 0 ? std::to_chars(buffer, buffer + sizeof buffer, value)
                                                  : std::to_chars(buffer, buffer + sizeof buffer, value,
                                                                  std::chars_format::general, precision);
  return std::string(buffer, end.ptr);
}

// What the fields read from a text, when it is a finite double.
std::optional<double> ReadBack(const std::string& text) {
  const ParseRealResult read = ParseReal(text);
  const auto value = static_cast<double>(read.Value);
  if (read.ErrorPos != 0 || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool ReadsBack(const std::string& text, double value) {
  const ParseRealResult read = ParseReal(text);
  return read.ErrorPos == 0 && static_cast<double>(read.Value) == value;
}

}  // namespace

std::string ExactNumberText(double value, int leastDigits) {
  if (!std::isfinite(value)) return Format(value, 0);
  // The fields read a text in extended precision and then round it to double: the shortest
  // decimal of the double almost always survives that double rounding, and is checked to;
  // where it does not, more digits are taken until one does.
  std::string text = Format(value, leastDigits);
  for (int precision = std::max(leastDigits + 1, 16); !ReadsBack(text, value) && precision <= 40; ++precision)
    text = Format(value, precision);
  return text;
}

std::string NearNumberText(double value, double tolerance) {
  for (int precision = 1; precision < 17; ++precision) {
    const std::optional<double> read = ReadBack(Format(value, precision));
    if (read && std::fabs(*read - value) <= tolerance) return ExactNumberText(*read);
  }
  return ExactNumberText(value);
}

}  // namespace axo
