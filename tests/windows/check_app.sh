#!/usr/bin/env bash
# The Windows app under Wine, on the X display it is given (ctest runs the
# Windows tests on a display of their own), playing into a silent sound card: it
# starts, shows its window with the
# 700 x 720 editor and the sequencer panel, takes a click on the KICK audition
# button and on a kick step, plays and stops on the space bar, quits cleanly
# (exit status 0) when Windows asks it to close, and has kept the clicked step
# in the plug-in state it keeps in its settings. Then it opens at 150 %: with --zoom 150, at a display of
# 144 DPI (Windows' 150 %), and with both, 225 %; those runs are ended once
# their window is seen.
# Closed the moment its window shows, with WM_CLOSE reaching its hidden
# message window first, it quits too.
#   check_app.sh <OSK ZABRO.exe> <zabro-close-message-window-first.exe>
set -uo pipefail
source "$(dirname "$0")/../support/plugin-state.sh"

app=$1
closeTool=$2
editorWidth=700
editorHeight=720
contentWidth=$((editorWidth + 560))   # the sequencer panel, right of the editor
kickButtonCentre=(64 117)   # the KICK button's centre in the editor
kickStepCentre=(869 163)    # the centre of the kick row's first step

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

[ -n "${DISPLAY:-}" ] || fail "no X display: run this under tests/support/with-own-display.sh"
[ -f "$app" ] || fail "no app at $app"

# The app plays through Wine's ALSA driver (Wine's choice where no PulseAudio
# server runs) into ALSA's null device, a sound card that takes the samples at
# the real-time pace and drops them.
mkdir -p "$work/home"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$work/home/.asoundrc"

# Settings of an earlier run would start it with steps already set.
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/"OSK ZABRO"

# Starts the app with the given arguments and waits for its window, which must
# frame the editor and the panel at the zoom in percent given first; the
# editor and the panel fill the window's client area, at the bottom of the
# frame.
startApp()
{
    local zoom=$1
    shift
    HOME="$work/home" wine "$app" "$@" >>"$work/app.log" 2>&1 &
    appPid=$!
    waitFor 60 findWindow || fail "no visible window named OSK ZABRO appeared"

    eval "$(xdotool getwindowgeometry --shell "$window")"
    local width=$((contentWidth * zoom / 100)) height=$((editorHeight * zoom / 100))
    border=$(((WIDTH - width) / 2))
    top=$((HEIGHT - height - border))
    echo "window $window: ${WIDTH} x ${HEIGHT}, content at ($border, $top)"
    [ "$border" -ge 0 ] && [ "$border" -le 12 ] && [ "$top" -ge "$border" ] && [ "$top" -le $((border + 60)) ] \
        || fail "a ${WIDTH} x ${HEIGHT} window does not frame the editor and the panel at ${zoom} %: ${width} x ${height}"
}

findWindow()
{
    window=$(xdotool search --onlyvisible --name '^OSK ZABRO$' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}

# taskkill without /f sends the app's windows WM_CLOSE, as the close button
# does; the app must quit with exit status 0.
closeWithTaskkill() { WINEDEBUG=-all wine taskkill /im "$(basename "$app")" >/dev/null 2>&1; }
closeMessageWindowFirst() { WINEDEBUG=-all wine "$closeTool" "OSK ZABRO" >>"$work/app.log" 2>&1; }
quitApp()
{
    "$1" || fail "the app could not be asked to close ($1)"
    exited() { ! kill -0 "$appPid" 2>/dev/null; }
    # (It takes about 10 s under Wine, most of it destroying its windows.)
    if ! waitFor 60 exited; then
        timeout 60 winedbg --command "bt all" >"$work/backtraces.txt" 2>&1
        fail "the app did not quit when asked to close; its threads: $(grep -A8 -i 'process\|thread\|^Backtrace' "$work/backtraces.txt" | head -n 120)"
    fi
    wait "$appPid"
    local status=$?
    appPid=""
    [ "$status" -eq 0 ] || fail "the app exited with status $status"
}

startApp 100

clickInContent()
{
    xdotool mousemove --window "$window" $((border + $1)) $((top + $2)) click 1
}

clickInContent "${kickButtonCentre[@]}"
clickInContent "${kickStepCentre[@]}"
xdotool windowfocus --sync "$window" key space
sleep 3
xdotool key space
sleep 1
kill -0 "$appPid" 2>/dev/null || fail "the app ended after the clicks"

quitApp closeWithTaskkill
settings=$(find "$WINEPREFIX/drive_c/users" -name 'OSK ZABRO.settings' | head -n 1)
[ -n "$settings" ] || fail "the app left no settings file"
pluginStateText "$settings" | grep -a -q '"kick": "x\.\{15\}"' \
    || fail "the plug-in's state in the settings does not hold the clicked kick step: $(cat "$settings")"
echo "the app showed its window and panel, took clicks, played and quit, and kept the step"

startApp 100
quitApp closeMessageWindowFirst
echo "the app closed the moment its window showed, its message window first, quit"

# The user's zoom for one run, the display's scale, and both. Quitting
# cleanly was checked above; these runs are ended once their window is seen.
endApp()
{
    WINEDEBUG=-all wine taskkill /f /im "$(basename "$app")" >/dev/null 2>&1 || fail "taskkill could not reach the app"
    exited() { ! kill -0 "$appPid" 2>/dev/null; }
    waitFor 60 exited || fail "the app did not end when ended"
    wait "$appPid"
    appPid=""
}
startApp 150 --zoom 150
endApp
setDpi() { WINEDEBUG=-all wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }
setDpi 144 || fail "could not set the display's DPI"
trap 'setDpi 96; cleanup' EXIT
startApp 150
endApp
startApp 225 --zoom 150
endApp
echo "PASS: the app showed its window and panel, took clicks, played and quit, kept the step, and opened at 150 % and 225 %"
