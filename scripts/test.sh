#!/usr/bin/env bash
# Builds everything in release mode (reusing what scripts/install.sh built)
# and runs every test, the Debian package's among them; then cross-builds the
# Windows release and runs its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-times.sh

timed "packages" bash scripts/install-deps.sh test
timed "release: configure" cmake --preset release
timed "release: build" cmake --build --preset release
timed "release: tests" ctest --preset release
bash scripts/test-windows.sh
