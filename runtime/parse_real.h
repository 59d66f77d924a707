// Text to real number, as every edit field and every number token of a formula is read.
#pragma once

#include <string_view>

namespace axo {

struct ParseRealResult {
  // The decimal value correctly rounded to the extended format; on failure the mantissa
  // digits read so far taken as one unsigned integer. Infinite when beyond the extended range.
  long double Value;
  // 0 on success, otherwise the 1-based position of the first character that does not fit
  // (one past the end when the text ends too early).
  int ErrorPos;
};

// Leading blanks, optional sign, digits with an optional point (at least a digit or the
// point), optional exponent "E"/"e" with optional sign and at least one digit, and nothing after.
ParseRealResult ParseReal(std::string_view text);

// The value ParseReal leaves, stored as a double: overflow is raised beyond the double range.
// Error positions are ignored, as the fields of the control panel are read.
double FieldValue(std::string_view text);

}  // namespace axo
