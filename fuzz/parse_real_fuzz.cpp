// ParseReal on arbitrary text, and the two-decimal text form of arbitrary doubles.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/decimal_text.h"
#include "runtime/fp_fault.h"
#include "runtime/parse_real.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// "-"? digits "." two digits, or the exponent form [ -]d.dE[+-]dddd.
void CheckTwoDecimalText(double value) {
  const std::string text = axo::TwoDecimalText(value);
  if (!std::isfinite(value)) return;
  const bool negative = value < 0;
  if (text.size() == 10 && text[2] == '.' && text[4] == 'E') {
    if (text[0] != (negative ? '-' : ' ')) std::abort();
    if (std::fabs(value) < 9.9e35) std::abort();
    return;
  }
  size_t i = negative ? 1 : 0;
  if (negative && text[0] != '-') std::abort();
  const size_t point = text.find('.');
  if (point == std::string::npos || point <= i || text.size() != point + 3) std::abort();
  for (size_t k = i; k < text.size(); ++k) {
    if (k != point && !IsDigit(text[k])) std::abort();
  }
  if (std::fabs(value) >= 1e36) std::abort();
  // The text is the value to two decimals, after the pre-rounding to 18 significant digits
  // (17 places below 10), which may move it by up to half a unit of its last place.
  const long double magnitude = std::fabs(static_cast<long double>(value));
  const long double back = axo::ParseReal(text).Value;
  const long double error = std::fabs(back - static_cast<long double>(value));
  if (error > 0.005L + 1e-17L * (magnitude < 1 ? 1 : magnitude)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const axo::ParseRealResult r = axo::ParseReal(text);
  if (r.ErrorPos < 0 || static_cast<size_t>(r.ErrorPos) > size + 1) std::abort();
  if (r.ErrorPos == 0 && size == 0) std::abort();
  if (r.ErrorPos != 0 && r.Value < 0) std::abort();  // the failure value is unsigned
  try {
    CheckTwoDecimalText(axo::FieldValue(text));
  } catch (const axo::FpFault&) {
  }
  if (size >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    CheckTwoDecimalText(raw);
  }
  return 0;
}
