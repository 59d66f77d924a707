#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays each target's stored corpus, then runs each
# for the given number of seconds (default 60) on it. New inputs go to build-fuzz/corpus/<target>; findings
# (crash-*, timeout-*, ...) to build-fuzz/findings/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(expr_pipeline parse_real drawing hidden_lines text)

bash scripts/install-deps.sh fuzz
# CI sets CI=true: there a warning is an error.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAXOSURF_WERROR="${CI:-false}" \
  -DCMAKE_CXX_COMPILER=clang++ -DAXOSURF_FUZZ=ON -DAXOSURF_GUI=OFF -DAXOSURF_TESTS=OFF -DAXOSURF_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/findings/$t"
  # Every stored input first, so that a fault they once found and that comes back is reported.
  echo "== fuzz_$t: replaying its corpus"
  if ! build-fuzz/fuzz/fuzz_"$t" -runs=0 -timeout=20 -rss_limit_mb=4096 \
      -artifact_prefix="build-fuzz/findings/$t/" "fuzz/corpus/$t" >"build-fuzz/fuzz_$t.replay.log" 2>&1; then
    echo "fuzz_$t fails on its corpus:"; tail -n 40 "build-fuzz/fuzz_$t.replay.log"; status=1; continue
  fi
  grep -E '^#[0-9]+ +(INITED|DONE)' "build-fuzz/fuzz_$t.replay.log" | tail -n 1 || true
  echo "== fuzz_$t for ${seconds}s"
  if ! build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t/" \
      "build-fuzz/corpus/$t" "fuzz/corpus/$t" 2>"build-fuzz/fuzz_$t.log"; then
    echo "fuzz_$t found a fault:"; tail -n 40 "build-fuzz/fuzz_$t.log"; status=1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "build-fuzz/fuzz_$t.log" || true
done
exit $status
