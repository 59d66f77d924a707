// Test helper: what one evaluation of the expression language ends with, a value and a message
// or a floating-point fault, and the call that records it.
#pragma once

#include <ios>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "runtime/fp_fault.h"

namespace axo::test {

struct Outcome {
  double value = 0.0;
  std::string message;
  std::optional<FpFaultKind> fault;
};

inline std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  if (o.fault) return os << FpFault(*o.fault).what();
  return os << std::hexfloat << o.value << std::defaultfloat << " \"" << o.message << '"';
}

// Runs evaluate(message), message starting as given, and records how it ended.
template <typename F>
Outcome CaptureOutcome(F&& evaluate, std::string message = "") {
  Outcome out;
  out.message = std::move(message);
  try {
    out.value = evaluate(out.message);
  } catch (const FpFault& fault) {
    out.fault = fault.Kind();
  }
  return out;
}

}  // namespace axo::test
