#!/usr/bin/env bash
# Builds everything in release mode (reusing what scripts/install.sh built)
# and runs every test, the Debian package's among them; then cross-builds the
# Windows release and runs its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
cmake --preset release
cmake --build --preset release
ctest --preset release
bash scripts/test-windows.sh
