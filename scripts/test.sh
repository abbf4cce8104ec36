#!/usr/bin/env bash
# Builds everything in release mode (reusing what scripts/install.sh built)
# and runs every test, the Debian package's among them; then cross-builds the
# Windows release and runs its tests under Wine, and the 64-bit ARM release
# with its tests under qemu's emulator. Every stage runs even when
# one before it fails, unless it needs what that one makes; the stages that
# failed or were skipped are listed at the end, and the script then exits
# non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-times.sh

timed "packages" bash scripts/install-deps.sh test
timed "release: configure" cmake --preset release
timed "release: build" --after "release: configure" cmake --build --preset release
timed "release: tests" --after "release: build" ctest --preset release
runScript scripts/test-windows.sh
runScript scripts/test-arm64.sh
endOfStages
