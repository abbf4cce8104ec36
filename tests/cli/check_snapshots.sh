#!/usr/bin/env bash
# The pictures in docs/ are what the snapshot tool paints at 100 %: the zoom
# leaves the unzoomed window as it was, pixel for pixel.
#
#   check_snapshots.sh <zabro-editor-snapshot> <source folder>
set -uo pipefail

snapshot=$1
source=$2
failures=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tool never reads the user's zoom; a home of its own makes sure.
export HOME=$work
# The pictures were painted with DejaVu Sans, the framework's default on a
# machine with no other of the fonts it prefers (Liberation Sans is one).
# The tool is shown DejaVu's folder alone, so other fonts cannot change them.
export JUCE_FONT_PATH=/usr/share/fonts/truetype/dejavu

# picture | the tool's arguments before the output file
cases=(
    "editor.png|"
    "editor-sequencer.png|--sequencer $source/patterns/rock-beat.zabropat"
    "app.png|--app $source/patterns/rock-beat.zabropat"
    "sequencer-lane.png|--lane $source/patterns/laid-back-groove.zabropat"
    "editor.png|--zoom 100"
)
for row in "${cases[@]}"; do
    IFS='|' read -r picture arguments <<<"$row"
    # shellcheck disable=SC2086 # the arguments are meant to split
    if ! "$snapshot" $arguments "$work/$picture" >"$work/log" 2>&1; then
        echo "FAIL: $picture ($arguments): the tool failed: $(cat "$work/log")"
        failures=$((failures + 1))
    elif ! cmp -s "$work/$picture" "$source/docs/$picture"; then
        echo "FAIL: $picture ($arguments) differs from docs/$picture"
        failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ] && echo "every picture is identical to the one in docs/"
exit $((failures > 0))
