#!/usr/bin/env bash
# Builds the Windows release with its tests and runs them under Wine, in a
# fresh Wine prefix (build/windows/wineprefix) on one virtual X display. The
# comparisons with the Linux build need build/release built first
# (scripts/test.sh does both). Lists a stage that failed at the end, and then
# exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-times.sh

# What the Wine tests run: the release, the host-level tests and the kit tests (not the benchmark).
timed "windows: build" bash scripts/build-windows.sh Zabro_VST3 ZabroMulti_VST3 Zabro_Standalone zabro-render zabro_host_tests \
    zabro_wine_kit_tests zabro-close-message-window-first
# The screen holds the app's window at 225 % (a zoom of 150 % at Windows' 150 %).
timed "windows: tests" --after "windows: build" \
    env ZABRO_DISPLAY_SCREEN=3000x2000x24 bash tests/support/with-own-display.sh ctest --preset windows
endOfStages
