#!/usr/bin/env bash
# Runs the unit and host-level tests under AddressSanitizer + UndefinedBehaviorSanitizer
# (with leak checking), and the concurrency tests under ThreadSanitizer.
# Each sanitizer builds JUCE once in its own tree (build/asan, build/tsan).
# The Standalone tests are left to the plain run: at exit JUCE unloads the X
# libraries it loaded at run time, and the leak checker then reports what they
# still held. As in scripts/test.sh, every stage runs even when one before it
# fails, unless it needs what that one makes, and the stages that failed or
# were skipped are listed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-times.sh

timed "sanitizers: packages" bash scripts/install-deps.sh

timed "asan: configure" cmake --preset asan
timed "asan: build" --after "asan: configure" cmake --build --preset asan
timed "asan: tests" --after "asan: build" ctest --preset asan

timed "tsan: configure" cmake --preset tsan
timed "tsan: build" --after "tsan: configure" cmake --build --preset tsan --target Zabro_VST3 zabro_host_tests zabro_race_tests
timed "tsan: tests" --after "tsan: build" ctest --preset tsan
endOfStages
