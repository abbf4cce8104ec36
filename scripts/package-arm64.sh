#!/usr/bin/env bash
# Builds the 64-bit ARM Debian package build/package/osk-zabro_<version>_arm64.deb
# with CPack from the ARM release tree (scripts/build-arm64.sh), laid out as
# the amd64 package is, then checks it with lintian, which fails the script
# on an error or a warning.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-arm64.sh
cmake --build build/arm64
# dpkg-shlibdeps finds the ARM binaries' libraries among the arm64 packages.
DEB_HOST_ARCH=arm64 cpack --config build/arm64/CPackConfig.cmake

deb=$(ls build/package/osk-zabro_*_arm64.deb)
echo "lintian:"
lintian --fail-on error,warning "$deb"
echo "Package: $(pwd)/$deb"
