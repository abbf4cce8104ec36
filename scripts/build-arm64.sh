#!/usr/bin/env bash
# Builds the 64-bit ARM Linux release on an x86-64 Debian 12 machine,
# cross-compiled with Debian's aarch64 toolchain, into build/arm64: OSK ZABRO
# and OSK ZABRO Multi as VST3 (Contents/aarch64-linux) and LV2 bundles, the
# app and zabro-render, with their manual pages. The framework's build helper
# (juceaide) runs on this machine; the programs the build runs for itself run
# under qemu's user-mode emulator. Installs the cross compiler, the arm64
# libraries and the emulator when missing. A new tree leaves out the tests
# (scripts/test-arm64.sh turns them on); with target names, builds those instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh arm64

tree=build/arm64
if [ ! -f "$tree/CMakeCache.txt" ]; then
    cmake -S . -B "$tree" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/Arm64LinuxToolchain.cmake \
        -DCMAKE_BUILD_TYPE=Release -DZABRO_BUILD_TESTS=OFF -DZABRO_BUILD_BENCHMARKS=OFF
fi
if [ $# -eq 0 ]; then
    set -- Zabro_VST3 ZabroMulti_VST3 Zabro_LV2 ZabroMulti_LV2 Zabro_Standalone zabro-render zabro_man_pages
fi
cmake --build "$tree" --target "$@"

echo "64-bit ARM release in $tree:"
echo "  $tree/Zabro_artefacts/Release/VST3/OSK ZABRO.vst3"
echo "  $tree/ZabroMulti_artefacts/Release/VST3/OSK ZABRO Multi.vst3"
echo "  $tree/Zabro_artefacts/Release/LV2/OSK ZABRO.lv2"
echo "  $tree/ZabroMulti_artefacts/Release/LV2/OSK ZABRO Multi.lv2"
echo "  $tree/Zabro_artefacts/Release/Standalone/OSK ZABRO"
echo "  $tree/tools/render/zabro-render"
