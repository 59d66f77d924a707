#!/usr/bin/env bash
# Whole-process timing with /usr/bin/time, for the bench/*_process.sh scripts (source it).
#   time_runs N CMD...          N runs after one unmeasured run: median wall and CPU seconds, peak KiB
#   time_pair N "OTHER" CMD...  CMD and OTHER in turn, N pairs: both medians and CMD/OTHER of them
# OTHER is one string split as the shell splits words (quote inside it with single quotes).

# Prints "wall cpu kib" of one run of the command; its output is thrown away.
one_run() {
  local out
  out=$(mktemp)
  /usr/bin/time -f "%e %U %S %M" -o "$out" "$@" > /dev/null 2>&1 || true
  awk '{printf "%s %.3f %s\n", $1, $2 + $3, $4}' "$out"
  rm -f "$out"
}

# Medians of the columns of "wall cpu kib" lines on standard input.
medians() {
  local lines
  lines=$(cat)
  column() { echo "$lines" | awk -v k="$1" '{print $k}' | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
  printf "wall %.3f s  cpu %.3f s  peak %d KiB  (median of %d)\n" "$(column 1)" "$(column 2)" "$(column 3)" \
    "$(echo "$lines" | wc -l)"
}

time_runs() {
  local n=$1
  shift
  one_run "$@" > /dev/null
  echo "$*"
  for ((i = 0; i < n; i++)); do one_run "$@"; done | medians
}

time_pair() {
  local n=$1 other=$2
  shift 2
  local -a b
  eval "b=($other)"
  one_run "$@" > /dev/null
  one_run "${b[@]}" > /dev/null
  local fa fb
  fa=$(mktemp)
  fb=$(mktemp)
  for ((i = 0; i < n; i++)); do
    one_run "$@" >> "$fa"
    one_run "${b[@]}" >> "$fb"
  done
  local ma mb
  ma=$(medians < "$fa")
  mb=$(medians < "$fb")
  echo "A: $*"
  echo "   $ma"
  echo "B: $other"
  echo "   $mb"
  awk -v a="$ma" -v b="$mb" 'BEGIN { split(a, x, " "); split(b, y, " ");
    printf "A/B: wall %.4f  cpu %.4f\n", x[2] / y[2], x[5] / y[5] }'
  rm -f "$fa" "$fb"
}
