#!/usr/bin/env bash
# The Windows app under Wine, on the X display it is given (ctest runs the
# Windows tests under xvfb-run), with no audio device: it starts, shows its
# window with the 700 x 720 editor, takes a click on the KICK audition button,
# and quits cleanly (exit status 0) when Windows asks it to close.
#   check_app.sh <OSK ZABRO.exe>
set -uo pipefail

app=$1
editorWidth=700
editorHeight=720
kickButtonCentre=(64 117)   # the KICK button's centre in the editor

work=$(mktemp -d)
appPid=""
cleanup()
{
    [ -z "$appPid" ] || kill -KILL "$appPid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail()
{
    echo "FAIL: $*"
    [ -s "$work/app.log" ] && { echo "--- app output"; tail -n 30 "$work/app.log"; }
    exit 1
}

waitFor()
{
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 5))); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

[ -n "${DISPLAY:-}" ] || fail "no X display: run this under xvfb-run"
[ -f "$app" ] || fail "no app at $app"

wine "$app" >"$work/app.log" 2>&1 &
appPid=$!

findWindow()
{
    window=$(xdotool search --onlyvisible --name '^OSK ZABRO$' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
waitFor 60 findWindow || fail "no visible window named OSK ZABRO appeared"

# The editor fills the window's client area, at the bottom of the frame.
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -ge "$editorWidth" ] && [ "$HEIGHT" -ge "$editorHeight" ] \
    || fail "a ${WIDTH} x ${HEIGHT} window cannot hold the ${editorWidth} x ${editorHeight} editor"
border=$(((WIDTH - editorWidth) / 2))
top=$((HEIGHT - editorHeight - border))
echo "window $window: ${WIDTH} x ${HEIGHT}, editor at ($border, $top)"

xdotool mousemove --window "$window" $((border + kickButtonCentre[0])) $((top + kickButtonCentre[1])) click 1
sleep 2
kill -0 "$appPid" 2>/dev/null || fail "the app ended after the click"

# taskkill without /f sends the app's windows WM_CLOSE, as the close button does.
WINEDEBUG=-all wine taskkill /im "$(basename "$app")" >/dev/null 2>&1 || fail "taskkill could not reach the app"
exited() { ! kill -0 "$appPid" 2>/dev/null; }
waitFor 30 exited || fail "the app did not quit when asked to close"
wait "$appPid"
status=$?
appPid=""
[ "$status" -eq 0 ] || fail "the app exited with status $status"
echo "PASS: the app showed its window, took a click and quit"
