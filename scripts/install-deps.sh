#!/usr/bin/env bash
# Installs the Debian packages axosurf needs; only what is missing, with sudo when not root.
#   install-deps.sh            what building and testing need (the README's two commands)
#   install-deps.sh GROUP...   that and the groups named:
#     fuzz    clang and the compiler runtime of the installed clang version (libFuzzer, sanitizers)
#     format  clang-format, for the layout check
#     bench   muparser, which the expression benchmark compares with when it is found, and the
#             Python plotting library, which the Python benchmark compares with
#     x       Xvfb, to run the desktop program or its tests on a real X server without a display
#     package dpkg-dev and lintian, to build the Debian package and check it (scripts/package.sh)
#     notebook  Jupyter's kernel, notebook client and widgets, to run examples/notebook.ipynb headless
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev fonts-dejavu-core fonts-liberation
  libpng-dev zlib1g-dev libgif-dev libfreetype-dev
  poppler-utils librsvg2-bin
  pybind11-dev python3-dev python3-numpy python3-pytest
)
fuzz=false
for group in "$@"; do
  case "$group" in
    fuzz) PACKAGES+=(clang); fuzz=true ;;
    format) PACKAGES+=(clang-format) ;;
    bench) PACKAGES+=(libmuparser-dev python3-matplotlib) ;;
    x) PACKAGES+=(xvfb xauth) ;;
    package) PACKAGES+=(dpkg-dev lintian) ;;
    notebook) PACKAGES+=(python3-nbclient python3-nbformat python3-ipykernel python3-ipywidgets) ;;
    *) echo "install-deps.sh: unknown group '$group' (fuzz, format, bench, x, package, notebook)" >&2; exit 64 ;;
  esac
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
updated=false
install_missing() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ "$updated" = false ]; then
    $SUDO apt-get update -qq
    updated=true
  fi
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing "${PACKAGES[@]}"
if [ "$fuzz" = true ]; then
  # libFuzzer and the sanitizer runtimes come with the compiler runtime of clang's own version.
  major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
  install_missing "libclang-rt-${major}-dev"
fi
