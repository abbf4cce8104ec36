#!/usr/bin/env bash
# Cross-builds the 64-bit ARM release with its tests into build/arm64 and runs
# them under qemu's user-mode emulator (ctest -L arm64 and the renderer's
# tests), against the x86-64 release tree build/release, which is built and
# tested first (scripts/test.sh does all three): the engine's unit tests,
# zabro-render, both plug-ins as VST3 and LV2 and the Debian package against
# the x86-64 build's. Lists a stage that failed at the end, and then exits
# non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-times.sh

buildWithTests()
{
    bash scripts/build-arm64.sh
    cmake -S . -B build/arm64 -DZABRO_BUILD_TESTS=ON
    cmake --build build/arm64
}

timed "arm64: build" --after "release: build" buildWithTests
timed "arm64: tests" --after "arm64: build" ctest --test-dir build/arm64 --output-on-failure -j 2
endOfStages
