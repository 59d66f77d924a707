/*
 * Maps each fault kind to its fixed message, and throws an FpFault carrying a given kind.
 */
#include "runtime/fp_fault.h"

namespace axo {

const char* FpFault::what() const noexcept {
  switch (kind_) {
    case FpFaultKind::InvalidOperation:
      return "Invalid floating point operation";
    case FpFaultKind::DivisionByZero:
      return "Floating point division by zero";
    case FpFaultKind::Overflow:
      return "Floating point overflow";
  }
  // A kind value outside the three enumerators falls through the switch and gets the
  // invalid-operation text.
  return "Invalid floating point operation";
}

void RaiseFault(FpFaultKind kind) {
  throw FpFault(kind);
}

}  // namespace axo
