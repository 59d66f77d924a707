#!/usr/bin/env bash
# Builds and runs the tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# CI sets CI=true: there a warning is an error.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DAXOSURF_SANITIZE=ON -DAXOSURF_BENCH=OFF \
  -DAXOSURF_WERROR="${CI:-false}"
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j2
