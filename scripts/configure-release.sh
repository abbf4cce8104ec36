#!/usr/bin/env bash
# Configures the release tree build/release for scripts/install.sh and
# scripts/package.sh. A new tree leaves out the tests and benchmarks, which
# neither installs; an existing tree keeps its options, so that what
# scripts/test.sh built there stays built.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -f build/release/CMakeCache.txt ]; then
    cmake -S . -B build/release
else
    cmake --preset release -DZABRO_BUILD_TESTS=OFF -DZABRO_BUILD_BENCHMARKS=OFF
fi
