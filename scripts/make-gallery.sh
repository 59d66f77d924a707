#!/usr/bin/env bash
# Renders the README's gallery: one small picture of every example scene, by the renderer.
# Usage: scripts/make-gallery.sh [RENDERER]   (default: build/cli/axosurf-render)
set -euo pipefail
cd "$(dirname "$0")/.."
render=${1:-build/cli/axosurf-render}
mkdir -p docs/gallery
for scene in examples/*.scene; do
  name=$(basename "$scene" .scene)
  "$render" --scene "$scene" --size 240x180 -o "docs/gallery/$name.png"
done
