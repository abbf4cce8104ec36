#!/usr/bin/env bash
# Builds the Windows release on Debian 12, cross-compiled with MinGW-w64, into
# build/windows: OSK ZABRO and OSK ZABRO Multi as VST3 bundles, the app
# ("OSK ZABRO.exe") and zabro-render.exe. Installs the compilers, Wine and
# NSIS when missing, and builds the static libraries Debian has no Windows
# build of once (scripts/build-windows-deps.sh). With target names, builds
# those instead (`all` builds the tests and benchmarks too).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh windows
bash scripts/build-windows-deps.sh

cmake --preset windows
if [ $# -eq 0 ]; then
    set -- Zabro_VST3 ZabroMulti_VST3 Zabro_Standalone zabro-render
fi
cmake --build --preset windows --target "$@"

artefacts=build/windows/Zabro_artefacts/Release
echo "Windows release in build/windows:"
echo "  $artefacts/VST3/OSK ZABRO.vst3"
echo "  build/windows/ZabroMulti_artefacts/Release/VST3/OSK ZABRO Multi.vst3"
echo "  $artefacts/Standalone/OSK ZABRO.exe"
echo "  build/windows/tools/render/zabro-render.exe"
