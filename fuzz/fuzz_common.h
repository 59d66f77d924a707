// Helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/cancel.h"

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

// A power multiplies once per unit of its exponent by design, so one evaluation may take
// seconds. Every input runs under the same budget instead: at the cancellation point after
// kBudgetPoints intervals of products it is cancelled, as a time limit would cancel it.
inline constexpr int kBudgetPoints = 4;

// Call at the start of every input; LLVMFuzzerTestOneInput then catches axo::Cancelled.
inline void StartBudget() {
  static int pointsLeft = 0;
  static Interruption budget([] {
    if (--pointsLeft <= 0) throw Cancelled();
  });
  static const InterruptionScope scope(budget);
  budget.Request();  // every cancellation point counts against the budget
  pointsLeft = kBudgetPoints;
  RestartStepCount();
}

}  // namespace axo::fuzz
