#include "desktop/number_text.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "runtime/parse_real.h"

namespace axo::desktop {
namespace {

// What the fields read from a text, when it is a finite double.
std::optional<double> ReadBack(const std::string& text) {
  const ParseRealResult read = ParseReal(text);
  const auto value = static_cast<double>(read.Value);
  if (read.ErrorPos != 0 || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string Format(double value, int precision) {
  char buffer[64];
  const std::to_chars_result end = precision == 0 ? std::to_chars(buffer, buffer + sizeof buffer, value)
                                                  : std::to_chars(buffer, buffer + sizeof buffer, value,
                                                                  std::chars_format::general, precision);
  return std::string(buffer, end.ptr);
}

}  // namespace

std::string NumberText(double value) {
  // The fields read a text in extended precision and then round it to double; the shortest
  // decimal of the double almost always survives that double rounding, and is checked to.
  std::string text = Format(value, 0);
  if (ReadBack(text) == value) return text;
  for (int precision = 16; precision <= 17; ++precision) {
    text = Format(value, precision);
    if (ReadBack(text) == value) break;
  }
  return text;
}

std::string NumberTextNear(double value, double tolerance) {
  for (int precision = 1; precision < 17; ++precision) {
    const std::optional<double> read = ReadBack(Format(value, precision));
    if (read && std::fabs(*read - value) <= tolerance) return NumberText(*read);
  }
  return NumberText(value);
}

}  // namespace axo::desktop
