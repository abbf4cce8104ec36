#!/bin/bash
# Configures the project against a copy of the framework in which one line
# that a diff in cmake/juce-fixes relies on reads differently, as a JUCE other
# than the one the diffs were written for would.
#   refused: the configure run fails, naming the framework file and the diff;
#   allowed: with -DZABRO_ALLOW_UNPATCHED_JUCE=ON it goes on with one warning
#            for that diff, and the framework's own file is used unchanged,
#            while every other correction is still made.
# Usage: check_unapplied_fix.sh refused|allowed <project source> <JUCE modules
#        folder> <JUCE's CMake package folder> <scratch folder>
set -euo pipefail

mode=$1 source=$2 modules=$3 package=$4 work=$5

file=juce_audio_processors/format_types/juce_LV2Common.h
diff=lv2-atom-parser-missing-and-out-of-range-atoms.patch
anchor='    template <typename T> struct Tag { LV2_URID urid; };'
changed='    template <typename T> struct Tag { LV2_URID urid{}; };'

rm -rf "$work"
mkdir -p "$work"

# The framework's modules as links to the installed files, but for the one
# file changed, and its CMake package pointing at them.
cp -as "$modules" "$work/modules"
rm "$work/modules/$file"
sed "s/^$anchor\r\$/$changed\r/" "$modules/$file" > "$work/modules/$file"
if [[ $(grep -c -F -- "$changed" "$work/modules/$file") != 1 ]]; then
    echo "The line to change is not in $modules/$file once: $anchor" >&2
    exit 1
fi
cp -r "$package" "$work/package"
sed -i "s|$modules|$work/modules|g" "$work/package"/*.cmake

options=(-DJUCE_DIR="$work/package" -DZABRO_BUILD_TESTS=OFF -DZABRO_BUILD_BENCHMARKS=OFF)
[[ $mode == allowed ]] && options+=(-DZABRO_ALLOW_UNPATCHED_JUCE=ON)

status=0
cmake -S "$source" -B "$work/build" "${options[@]}" > "$work/configure.log" 2>&1 || status=$?
cat "$work/configure.log"

# CMake wraps its messages' lines: the checks read the log as one line.
log=$(tr '\n' ' ' < "$work/configure.log" | tr -s ' ')
refusal="cmake/juce-fixes/$diff does not apply to JUCE's $file ($work/modules/$file)"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

case $mode in
    refused)
        [[ $status != 0 ]] || fail "the configure run succeeded"
        [[ $log == *"CMake Error at "*"$refusal"* ]] || fail "no error names $file and $diff"
        [[ ! -e $work/build/build.ninja && ! -e $work/build/Makefile ]] || fail "build files were written"
        ;;
    allowed)
        [[ $status == 0 ]] || fail "the configure run failed"
        [[ $log == *"CMake Warning at "*"$refusal"*"The framework's own $file is used unchanged."* ]] \
            || fail "no warning names $file and $diff"
        warnings=$(grep -o -F "does not apply to JUCE's" <<< "$log" | wc -l)
        [[ $warnings == 1 ]] || fail "$warnings warnings of diffs that do not apply, not 1"
        [[ ! -e $work/build/juce-overrides/$file ]] || fail "a corrected copy of $file was left"
        for corrected in juce_audio_plugin_client/LV2/juce_LV2_Client.cpp \
                         juce_audio_processors/format_types/juce_VST3Common.h; do
            [[ -e $work/build/juce-overrides/$corrected ]] || fail "$corrected was not corrected"
        done
        ;;
    *)
        fail "unknown mode $mode"
        ;;
esac
echo "OK: $mode"
