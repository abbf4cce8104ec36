#!/usr/bin/env bash
# Builds the Debian package build/package/osk-zabro_<version>_<arch>.deb with
# CPack from the release tree, then checks it with lintian, which fails the
# script on an error or a warning.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh package
bash scripts/configure-release.sh
cmake --build --preset release
cpack --config build/release/CPackConfig.cmake

deb=$(ls build/package/osk-zabro_*.deb)
echo "lintian:"
lintian --fail-on error,warning "$deb"
echo "Package: $(pwd)/$deb"
