#!/usr/bin/env bash
# Fuzzes every input a user or host hands us with clang's libFuzzer, under
# AddressSanitizer and UndefinedBehaviorSanitizer, in a build tree of its own
# (build/fuzz, preset "fuzz").
#   fuzz.sh                  replays every corpus, then fuzzes each target for 30 s
#   fuzz.sh TARGET SECONDS   fuzzes one target for longer
# The targets: plugin_state vst3_state vst3_process lv2_input engine_midi midi_file pattern_file kit_file.
# Each starts from its corpus in the repository (tests/fuzz/TARGET) and writes
# what it finds new into build/fuzz/corpus/TARGET; an input that crashes, hangs
# or leaks goes into build/fuzz/findings/TARGET. The repository's corpus only
# changes by hand, minimised with libFuzzer's -merge=1 (see README.md).
# Runs are niced: they share the machine with builds.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(plugin_state vst3_state vst3_process lv2_input engine_midi midi_file pattern_file kit_file)
build=build/fuzz

# The largest input each target is given, in bytes: a little over the largest
# plausible real input.
max_length() {
    case "$1" in
        plugin_state|vst3_state) echo 8192 ;;
        pattern_file|kit_file|midi_file|engine_midi|lv2_input|vst3_process) echo 16384 ;;
    esac
}

binary() { echo "$build/tests/fuzz/zabro_fuzz_$1"; }

replay() {
    echo "== $1: replaying tests/fuzz/$1"
    "$(binary "$1")" -runs=0 -timeout=20 -rss_limit_mb=2048 "tests/fuzz/$1"
}

fuzz() {
    local target=$1 seconds=$2
    local scratch="$build/corpus/$target" findings="$build/findings/$target"
    mkdir -p "$scratch" "$findings"
    echo "== $target: fuzzing for $seconds s (new inputs in $scratch, findings in $findings)"
    nice -n 19 "$(binary "$target")" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$(max_length "$target")" -artifact_prefix="$findings/" -print_final_stats=1 \
        "$scratch" "tests/fuzz/$target"
}

if [ $# -ne 0 ] && [ $# -ne 2 ]; then
    echo "usage: $0 [TARGET SECONDS]  (targets: ${targets[*]})" >&2
    exit 2
fi
if [ $# -eq 2 ] && [[ ! " ${targets[*]} " == *" $1 "* ]]; then
    echo "$0: unknown target '$1' (choose one of: ${targets[*]})" >&2
    exit 2
fi

bash scripts/install-deps.sh fuzz
cmake --preset fuzz
cmake --build --preset fuzz --target "${targets[@]/#/zabro_fuzz_}"

# libFuzzer brings in libstdc++ before clang's shared sanitizer runtime, which
# then is not the first library loaded; it works all the same. Leaks of the
# framework's own that are not ours are suppressed, as in the sanitizer tests.
export ASAN_OPTIONS="verify_asan_link_order=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/host/lsan.supp:print_suppressions=0"

if [ $# -eq 2 ]; then
    fuzz "$1" "$2"
    exit 0
fi

for target in "${targets[@]}"; do
    replay "$target"
done
for target in "${targets[@]}"; do
    fuzz "$target" 30
done
