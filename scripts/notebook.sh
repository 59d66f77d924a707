#!/usr/bin/env bash
# Runs examples/notebook.ipynb headless on the build's Python module and checks that every code
# cell ran without an error and that the pictures are in its outputs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh notebook
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAXOSURF_WERROR="${CI:-false}"
cmake --build build --target axosurf_python
# The kernel's debugger would warn about frozen modules on every start.
export PYDEVD_DISABLE_FILE_VALIDATION=1
PYTHONPATH="$PWD/build/python" /usr/bin/python3 scripts/check_notebook.py examples/notebook.ipynb
