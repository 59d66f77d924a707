// The floating-point fault model: invalid operation, division by zero and overflow are
// reported as one exception type; underflow is silent. Faults are found by explicit
// checks, never by hardware traps or fenv flags.
#pragma once

#include <exception>

namespace axo {

enum class FpFaultKind { InvalidOperation, DivisionByZero, Overflow };

class FpFault : public std::exception {
 public:
  explicit FpFault(FpFaultKind kind) noexcept : kind_(kind) {}
  FpFaultKind Kind() const noexcept { return kind_; }
  // "Invalid floating point operation", "Floating point division by zero" or "Floating point overflow".
  const char* what() const noexcept override;

 private:
  FpFaultKind kind_;
};

[[noreturn]] void RaiseFault(FpFaultKind kind);

}  // namespace axo
