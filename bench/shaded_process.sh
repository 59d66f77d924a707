#!/usr/bin/env bash
# Whole-process timings of shaded pictures, with /usr/bin/time (quote the medians): the
# shaded 200 x 200 torus as PNG, SVG and PDF against gnuplot's pm3d of the same torus (needs
# gnuplot-nox), and each example scene of intersecting surfaces to SVG, with the files' sizes.
# Usage: bench/shaded_process.sh [RENDERER]   (default: build/cli/axosurf-render)
set -euo pipefail
source "$(dirname "$0")/process_time.sh"
render=$(realpath "${1:-build/cli/axosurf-render}")
examples=$(realpath "$(dirname "$0")/../examples")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
n=200
torus=(--x 'sin(r)*(4+2*cos(s))' --y 'cos(r)*(4+2*cos(s))' --z '2*sin(s)' --r1 0 --r2 6.28 --s1 3.14 --s2 6.28
  --fit --curves "$n" --fill z)
pm3d="set parametric; set urange [0:6.28]; set vrange [3.14:6.28]; set isosamples $n,$n; set samples $n,$n; \
set pm3d depthorder; unset colorbox; set view 70,30; unset key; unset border; unset tics; \
splot sin(u)*(4+2*cos(v)),cos(u)*(4+2*cos(v)),2*sin(v) with pm3d"
for format in png svg pdf; do
  case $format in
    png) terminal="png size 750,450" ;;
    svg) terminal="svg size 750,450" ;;
    pdf) terminal="pdfcairo size 7.5in,4.5in" ;;
  esac
  if command -v gnuplot > /dev/null; then
    time_pair 5 "gnuplot -e \"set terminal $terminal; set output 'g.$format'; $pm3d\"" "$render" "${torus[@]}" -o "a.$format"
  else
    time_runs 5 "$render" "${torus[@]}" -o "a.$format"
  fi
done
for scene in cut-paraboloid linked-tori sphere-cylinder klein-sides; do
  time_runs 5 "$render" --scene "$examples/$scene.scene" -o "$scene.svg"
done
ls -l a.png a.svg a.pdf g.* ./*-*.svg 2>/dev/null
