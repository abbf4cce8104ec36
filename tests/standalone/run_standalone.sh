#!/usr/bin/env bash
# Drives the Standalone app as a user would, on the X display it is given
# (run it under xvfb-run): start it, find its window, click in it, close it.
#
#   run_standalone.sh window <app> <zabro-jack-peak>
#       no audio server and no sound card: the app starts, shows its editor
#       in a window and quits when the window's close button is pressed.
#   run_standalone.sh jack <app> <zabro-jack-peak>
#       with a JACK server on its dummy backend: the app plays through JACK,
#       is silent until the KICK audition button is clicked and then sounds.
#
# Every wait is bounded, and every process started here is ended on exit.
set -uo pipefail

mode=$1
app=$2
peakTool=$3

editorWidth=700
editorHeight=720
kickButtonCentre=(64 117)   # the KICK button's centre in the editor

work=$(mktemp -d)
appPid=""
jackPid=""

stopProcess()
{
    local pid=$1
    [ -n "$pid" ] || return 0
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
}

cleanup()
{
    stopProcess "$appPid"
    stopProcess "$jackPid"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail()
{
    echo "FAIL: $*"
    if [ -s "$work/app.log" ]; then
        echo "--- app output"; cat "$work/app.log"
    fi
    if [ -s "$work/jackd.log" ]; then
        echo "--- jackd output"; tail -n 20 "$work/jackd.log"
    fi
    exit 1
}

# Polls a command every 0.2 s until it succeeds or the seconds run out.
waitFor()
{
    local seconds=$1
    shift
    local tries=$((seconds * 5))
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

[ -n "${DISPLAY:-}" ] || fail "no X display: run this under xvfb-run"
[ -x "$app" ] || fail "no app at $app"

# A home of its own, so no saved audio settings or window position are read,
# and a JACK server name of its own, so no other server is reached.
export HOME="$work/home"
mkdir -p "$HOME"
export JACK_DEFAULT_SERVER="zabro-standalone-test-$$"
export JACK_NO_START_SERVER=1

jackPorts()
{
    timeout 5 jack_lsp 2>/dev/null | grep -F "$1"
}

if [ "$mode" = jack ]; then
    jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
    jackPid=$!
    waitFor 15 jackPorts "system:playback_" >/dev/null || fail "the JACK server did not start"
fi

"$app" >"$work/app.log" 2>&1 &
appPid=$!

findWindow()
{
    window=$(xdotool search --onlyvisible --name '^OSK ZABRO$' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
waitFor 30 findWindow || fail "no visible window named OSK ZABRO appeared"

# The window is JUCE's own frame (a border and a title bar with the Options,
# minimise and close buttons) around the 700 x 720 editor.
eval "$(xdotool getwindowgeometry --shell "$window")"
border=$(((WIDTH - editorWidth) / 2))
top=$((HEIGHT - editorHeight - border))
echo "window $window: ${WIDTH} x ${HEIGHT}, editor at ($border, $top)"
if [ $((WIDTH - editorWidth)) -ne $((2 * border)) ] || [ "$border" -lt 0 ] || [ "$border" -gt 4 ] \
    || [ "$top" -lt "$border" ] || [ "$top" -gt $((border + 40)) ]; then
    fail "a ${WIDTH} x ${HEIGHT} window does not frame a ${editorWidth} x ${editorHeight} editor"
fi

clickAt()
{
    xdotool mousemove --window "$window" "$1" "$2" click 1
}

# Listens to the app until the given number of frames has been heard, or a
# sample louder than the given level (0: none stops it); see zabro-jack-peak.
measurePeak()
{
    local frames=$1 stopAbove=$2 output=$3
    timeout 90 "$peakTool" "$frames" "$stopAbove" "${appPorts[@]}" >"$output" 2>&1
}

# Prints the largest peak in a measurement; fails when nothing was heard.
loudestIn()
{
    awk '/^frames/ { frames = $2 } /^peak/ { if ($NF > max) max = $NF } END { if (frames > 0) printf "%.9g\n", max; else exit 1 }' "$1"
}

if [ "$mode" = jack ]; then
    waitFor 15 jackPorts "OSK ZABRO:out_" >/dev/null || fail "the app opened no JACK output ports"
    mapfile -t appPorts < <(jackPorts "OSK ZABRO:out_")
    [ "${#appPorts[@]}" -eq 2 ] || fail "expected two output ports, found: ${appPorts[*]}"

    # A second of the server's audio, heard whole.
    measurePeak 48000 0 "$work/before.txt" || fail "could not listen to the app: $(cat "$work/before.txt")"
    before=$(loudestIn "$work/before.txt") || fail "heard no audio frames from the app"
    echo "peak before the click: $before"
    awk -v p="$before" 'BEGIN { exit !(p < 1.0e-4) }' || fail "the app is not silent before the click (peak $before)"

    # Up to twenty seconds of audio, until the kick is heard; the click comes
    # once the listener is connected.
    measurePeak 960000 0.05 "$work/after.txt" &
    listener=$!
    listening() { grep -q '^listening' "$work/after.txt"; }
    waitFor 30 listening || fail "could not listen to the app: $(cat "$work/after.txt")"
    clickAt $((border + kickButtonCentre[0])) $((top + kickButtonCentre[1]))
    wait "$listener" || fail "could not listen to the app: $(cat "$work/after.txt")"
    after=$(loudestIn "$work/after.txt") || fail "heard no audio frames from the app"
    echo "peak after clicking KICK: $after"
    awk -v p="$after" 'BEGIN { exit !(p > 0.05) }' || fail "clicking KICK made no sound (peak $after)"
fi

# The close button is the rightmost one in the title bar.
clickAt $((WIDTH - border - 18)) $(((border + top) / 2))

exited() { ! kill -0 "$appPid" 2>/dev/null; }
waitFor 20 exited || fail "the app did not quit after its close button was pressed"
wait "$appPid"
status=$?
appPid=""
[ "$status" -eq 0 ] || fail "the app exited with status $status"

echo "PASS: $mode"
