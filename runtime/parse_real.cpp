#include "runtime/parse_real.h"

#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "runtime/numbers.h"

namespace axo {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The process locale may use a decimal comma (Qt sets it from the environment), so the
// conversion always runs in the "C" locale.
locale_t CLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Correctly rounded to the extended format; ERANGE results (infinity or a tiny value) are kept.
long double ToExtended(const std::string& text) {
  return strtold_l(text.c_str(), nullptr, CLocale());
}

}  // namespace

ParseRealResult ParseReal(std::string_view text) {
  const size_t n = text.size();
  size_t i = 0;
  std::string digits;  // mantissa digits, for the failure value
  const auto fail = [&](size_t pos) {
    return ParseRealResult{digits.empty() ? 0.0L : ToExtended(digits), static_cast<int>(pos + 1)};
  };

  while (i < n && text[i] == ' ') ++i;
  const size_t numberStart = i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool sawPoint = false;
  while (i < n && IsDigit(text[i])) digits += text[i++];
  if (i < n && text[i] == '.') {
    sawPoint = true;
    ++i;
    while (i < n && IsDigit(text[i])) digits += text[i++];
  }
  if (digits.empty() && !sawPoint) return fail(i);
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= n || !IsDigit(text[i])) return fail(i);
    while (i < n && IsDigit(text[i])) ++i;
  }
  if (i < n) return fail(i);

  if (digits.empty()) return ParseRealResult{negative ? -0.0L : 0.0L, 0};  // "." or "-.E5"
  // The validated text is plain C syntax; strtold accepts "5." and ".5" as well.
  return ParseRealResult{ToExtended(std::string(text.substr(numberStart))), 0};
}

double FieldValue(std::string_view text) {
  return StoreDouble(ParseReal(text).Value);
}

}  // namespace axo
