#!/usr/bin/env bash
# Checks the layout of C++ files with the repository's .clang-format. With a git revision, the
# files changed since it; without one, every tracked C++ file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh format
if [ $# -gt 0 ]; then
  mapfile -t files < <(git diff --name-only --diff-filter=d "$1" -- '*.cpp' '*.h')
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
[ ${#files[@]} -gt 0 ] || { echo "format: no C++ file to check"; exit 0; }
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "format: run clang-format -i on the files above" >&2
  exit 1
fi
echo "format: ${#files[@]} files checked"
