#!/usr/bin/env bash
# Builds the Windows release with its tests and runs them under Wine, in a
# fresh Wine prefix (build/windows/wineprefix) on one virtual X display. The
# comparisons with the Linux build need build/release built first
# (scripts/test.sh does both).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-times.sh

timed "windows: build" bash scripts/build-windows.sh all
timed "windows: tests" bash tests/support/with-own-display.sh ctest --preset windows
