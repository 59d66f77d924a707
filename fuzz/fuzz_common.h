// Helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expr/postfix.h"

namespace axo::fuzz {

// The input as lines (without the line ends).
inline std::vector<std::string_view> SplitLines(const uint8_t* data, size_t size) {
  std::vector<std::string_view> lines;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A power costs one multiplication per unit of its exponent by design, so an exponent that
// is not a small constant can make one evaluation take seconds. Such programs are skipped:
// the target would only report the designed cost as a timeout.
inline bool HasCostlyPower(const TPostfixProgram& program) {
  for (size_t k = 0; k < program.size() && program[k].Kind != '%'; ++k) {
    if (program[k].Kind != '^') continue;
    if (k == 0 || program[k - 1].Kind != '$') return true;
    const double exponent = program[k - 1].Value;
    if (!(exponent >= -100000 && exponent <= 100000)) return true;
  }
  return false;
}

}  // namespace axo::fuzz
