// Test helper: runs a callable and expects exactly this floating-point fault from it.
#pragma once

#include <gtest/gtest.h>

#include "runtime/fp_fault.h"

namespace axo {

template <typename F>
void ExpectFault(F&& f, FpFaultKind kind) {
  try {
    f();
    ADD_FAILURE() << "no fault raised";
  } catch (const FpFault& fault) {
    EXPECT_EQ(fault.Kind(), kind);
  }
}

}  // namespace axo
