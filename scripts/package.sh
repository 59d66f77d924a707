#!/usr/bin/env bash
# Builds the Debian package as a distribution builds one: Debian's hardening flags from
# dpkg-buildflags, the renderer linked against the system's libraries rather than copies of
# them. Writes build-package/axosurf_<version>-<release>_<arch>.deb and prints its path.
#   package.sh            build the package
#   package.sh --lint     and check it with lintian --pedantic: any error or warning fails
set -euo pipefail
cd "$(dirname "$0")/.."
lint=false
for arg in "$@"; do
  case "$arg" in
    --lint) lint=true ;;
    *) echo "package.sh: unknown argument '$arg' (--lint)" >&2; exit 64 ;;
  esac
done

# Every hardening feature: fortified functions, stack protection, read-only relocations bound
# at start (relro, bindnow).
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
# CI sets CI=true: there a warning is an error. The Python module goes where Debian keeps the
# extension modules of its Python 3.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAXOSURF_TESTS=OFF -DAXOSURF_BENCH=OFF \
  -DAXOSURF_STATIC_RENDER=OFF -DAXOSURF_WERROR="${CI:-false}" \
  -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
  -DAXOSURF_PYTHON_DIR=lib/python3/dist-packages
cmake --build build-package
rm -f build-package/*.deb
(cd build-package && cpack -G DEB > /dev/null)
deb=$(ls build-package/*.deb)
echo "$deb"
if [ "$lint" = true ]; then
  lintian --pedantic --fail-on error,warning "$deb"
fi
