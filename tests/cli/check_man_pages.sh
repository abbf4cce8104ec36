#!/usr/bin/env bash
# Checks the manual pages as man shows them.
#
#   check_man_pages.sh render <page>...
#       each page renders without a warning (MANWIDTH=80 man --warnings -l)
#       and has the sections a user looks for.
#   check_man_pages.sh options <program> <page> [<program> <page>...]
#       each page's OPTIONS are the options the program's --help lists; for
#       zabro-render, its PRESETS and PARAMETERS are those --help lists too.
set -uo pipefail

mode=$1
shift
failures=0

fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The page as text, as man prints it into a pipe; hyphens and minus signs
# that groff may print as Unicode become ASCII.
rendered()
{
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$1" 2>/dev/null | sed 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g'
}

# section <text file> <heading>: the lines under the heading, up to the next.
section()
{
    awk -v want="$2" '/^[A-Z][A-Z ]*[A-Z]$/ { inside = ($0 == want); next } inside' "$1"
}

# helpBlock <text file> <first line>: the lines after the one that starts
# with <first line>, up to a blank line.
helpBlock()
{
    awk -v start="$1" 'index($0, start) == 1 { inside = 1; next } /^$/ { inside = 0 } inside' "$2"
}

# The options as --help lists them: "-o, --output FILE" from
# "  -o, --output FILE   the WAV file...".
helpOptions() { helpBlock "Options:" "$1" | sed -n 's/^  \(-[^ ].*\)$/\1/p' | sed 's/  .*//'; }

# The options as the page's OPTIONS section lists them: its tags.
pageOptions() { section "$1" OPTIONS | sed -n 's/^       \(-[^ ].*\)$/\1/p' | sed 's/  .*//'; }

squeezed() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $mode in
render)
    for page in "$@"; do
        name=$(basename "$page")
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$work/page.txt")
        status=$?
        [ "$status" -eq 0 ] || fail "$name: man exited with $status"
        [ -z "$warnings" ] || fail "$name: man warns: $warnings"
        for heading in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
            [ -n "$(section "$work/page.txt" "$heading" | tr -d ' \n')" ] || fail "$name: no $heading section"
        done
    done
    ;;

options)
    while [ $# -ge 2 ]; do
        program=$1
        page=$2
        shift 2
        name=$(basename "$program")
        timeout 20 "$program" --help >"$work/help.txt" 2>&1 || fail "$name --help failed"
        rendered "$page" >"$work/page.txt"

        helpOptions "$work/help.txt" >"$work/help-options.txt"
        pageOptions "$work/page.txt" >"$work/page-options.txt"
        [ -s "$work/help-options.txt" ] || fail "$name: found no options in --help"
        diff -u "$work/help-options.txt" "$work/page-options.txt" >"$work/diff.txt" \
            || fail "$name: the page's options differ from --help's:"$'\n'"$(cat "$work/diff.txt")"

        if grep -q '^Parameters' "$work/help.txt"; then
            # "  0  808 Kit" in --help, "0  808 Kit" in the page, in the same order.
            presets=$(helpBlock "Presets:" "$work/help.txt" | squeezed)
            [ -n "$presets" ] || fail "$name: found no presets in --help"
            pagePresets=$(section "$work/page.txt" PRESETS | squeezed)
            [[ "$pagePresets" == *"$presets" ]] || fail "$name: the page's PRESETS end '$pagePresets', expected '$presets'"

            # "  kick_level   0 to 1, 0.8" in --help, "kick_level 0 to 1, default 0.8" in the page.
            parameters=$(helpBlock "Parameters" "$work/help.txt" | sed -E 's/, ([^,]*)$/, default \1/' | squeezed)
            helpCount=$(helpBlock "Parameters" "$work/help.txt" | awk 'END { print NR }')
            pageParameters=$(section "$work/page.txt" PARAMETERS | squeezed)
            pageCount=$(grep -o ', default ' <<<"$pageParameters" | awk 'END { print NR }')
            [ "$helpCount" -gt 0 ] || fail "$name: found no parameters in --help"
            [ "$pageCount" -eq "$helpCount" ] || fail "$name: the page lists $pageCount parameters, --help $helpCount"
            [[ "$pageParameters" == *"$parameters" ]] || fail "$name: the page's PARAMETERS end '$pageParameters', expected '$parameters'"
        fi
    done
    ;;

*)
    echo "unknown mode $mode"
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "PASS: $mode"
