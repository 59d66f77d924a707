#!/usr/bin/env bash
# Installs what is missing, builds and starts axosurf. Without a display it renders the
# default picture with axosurf-render instead and says where the file is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
if [ -x build/desktop/axosurf ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/desktop/axosurf "$@"
fi
mkdir -p out
build/cli/axosurf-render -o out/axosurf-default.png --summary
echo "No display found: rendered the default surface to $(pwd)/out/axosurf-default.png"
