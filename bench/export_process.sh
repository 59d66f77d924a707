#!/usr/bin/env bash
# Whole-process timings of the renderer's exports, with /usr/bin/time (quote the medians):
# SVG of the default torus against gnuplot's SVG of the same wireframe (plain and hidden lines;
# needs gnuplot-nox), a 36-frame turntable with hidden lines, the memory of a 60-frame
# 1500 x 1000 turntable, and meshes of an 800 x 800 grid.
# Usage: bench/export_process.sh [RENDERER]   (default: build/cli/axosurf-render)
set -euo pipefail
source "$(dirname "$0")/process_time.sh"
render=$(realpath "${1:-build/cli/axosurf-render}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
torus="set parametric; set urange [0:6.28]; set vrange [3.14:6.28]; set view 70,30; unset key; unset border; unset tics"
splot="splot sin(u)*(4+2*cos(v)),cos(u)*(4+2*cos(v)),2*sin(v) lc rgb 'red'"
if command -v gnuplot > /dev/null; then
  time_pair 10 "gnuplot -e \"set terminal svg size 750,450; set output 'g.svg'; $torus; set samples 50,50; set isosamples 50,50; $splot\"" "$render" -o a.svg
  time_pair 10 "gnuplot -e \"set terminal svg size 750,450; set output 'g.svg'; $torus; set isosamples 50,50; set hidden3d; $splot\"" "$render" --hidden -o h.svg
fi
time_runs 10 "$render" --turntable 36 --hidden -o t.gif
# Memory of a long animation of large frames (peak MiB): each frame kept as runs once drawn.
time_runs 3 "$render" --turntable 60 --size 1500x1000 -o big.gif
for ending in obj stl ply; do
  time_runs 5 "$render" --curves 800 --mesh "m.$ending"
done
ls -l a.svg h.svg t.gif m.obj m.stl m.ply 2>/dev/null
