#include "runtime/decimal_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace axo {
namespace {

// Adds one to the last digit of a digit string, with carry; returns true when the carry
// runs off the front (all nines).
bool IncrementDigits(std::string& digits) {
  for (size_t k = digits.size(); k-- > 0;) {
    if (digits[k] != '9') {
      ++digits[k];
      return false;
    }
    digits[k] = '0';
  }
  return true;
}

}  // namespace

std::string TwoDecimalText(double value) {
  const bool negative = value < 0;  // a negative zero is not negative
  if (!std::isfinite(value)) return std::isnan(value) ? " NAN" : (negative ? "-INF" : " INF");
  const double magnitude = std::fabs(value);

  // Exact decimal expansions from the C library, rounded to nearest with ties to even.
  char buffer[400];
  std::string intPart;
  std::string fraction;
  if (magnitude < 10) {
    std::snprintf(buffer, sizeof buffer, "%.17f", magnitude);
    const std::string text(buffer);
    const size_t point = text.find('.');
    intPart = text.substr(0, point);
    fraction = text.substr(point + 1);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.17e", magnitude);  // d.ddddddddddddddddde+XX: 18 digits
    const std::string text(buffer);
    const size_t e = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    int exponent = std::atoi(text.c_str() + e + 1);
    if (exponent > 35) {
      // Two significant digits, half up, from the 18-digit form.
      std::string kept = digits.substr(0, 2);
      if (digits[2] >= '5' && IncrementDigits(kept)) {
        kept = "10";
        ++exponent;
      }
      std::snprintf(buffer, sizeof buffer, "%c%c.%cE%c%04d", negative ? '-' : ' ', kept[0], kept[1],
                    exponent < 0 ? '-' : '+', std::abs(exponent));
      return buffer;
    }
    const size_t intDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() < intDigits) digits.append(intDigits - digits.size(), '0');
    intPart = digits.substr(0, intDigits);
    fraction = digits.substr(intDigits);
  }

  if (fraction.size() < 3) fraction.append(3 - fraction.size(), '0');
  std::string kept = intPart + fraction.substr(0, 2);
  if (fraction[2] >= '5' && IncrementDigits(kept)) kept.insert(kept.begin(), '1');
  std::string result = negative ? "-" : "";
  result += kept.substr(0, kept.size() - 2);
  result += '.';
  result += kept.substr(kept.size() - 2);
  return result;
}

}  // namespace axo
