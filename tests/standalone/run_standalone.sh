#!/usr/bin/env bash
# Drives the Standalone app as a user would, on the X display it is given
# (tests/support/with-own-display.sh gives it one): start it, find its
# window, click in it, close it.
#
#   run_standalone.sh window <app> <zabro-jack-peak> <zabro-window-colours>
#       no audio server and no sound card: the app starts, shows its editor
#       in a window and quits when the window's close button is pressed.
#   run_standalone.sh jack <app> <zabro-jack-peak> <zabro-window-colours>
#       with a JACK server on its dummy backend, and JACK chosen in the app's
#       settings: the app plays through JACK, is silent until the KICK
#       audition button is clicked and then sounds.
#   run_standalone.sh sequencer <app> <zabro-jack-peak> <zabro-window-colours>
#       with the JACK server, chosen as above: kick steps clicked on the sequencer's grid (one
#       on, one accented, one cycled back to off) and a tempo typed in play
#       at their times when the space bar is pressed; after a restart the
#       pattern and tempo are back and play the same.
#   run_standalone.sh zoom <app> <zabro-jack-peak> <zabro-window-colours>
#       no audio server: the app opens at the zoom --zoom asks for without
#       making it the default, and at the default kept in the editor's
#       settings file without --zoom.
#   run_standalone.sh desktop-scale <app> <zabro-jack-peak> <zabro-window-colours>
#       no audio server, and a desktop scale of 2 announced the way desktops
#       announce it (an XSETTINGS manager's Gdk/WindowScalingFactor): the
#       window is twice its size, and with --zoom 125 two and a half times,
#       and drawn to its far corner at that size.
#   run_standalone.sh quit-at-once <app> <zabro-jack-peak> <zabro-window-colours>
#       JACK chosen in the settings and no JACK server: the app quits
#       cleanly when its close button is pressed the moment its window shows.
#   run_standalone.sh quit-at-once-jack <app> <zabro-jack-peak> <zabro-window-colours>
#       the same with the JACK server up, the app's ports just made.
#
# Every wait is bounded, and every process started here is ended on exit.
set -uo pipefail
source "$(dirname "$0")/../support/plugin-state.sh"

mode=$1
app=$2
peakTool=$3
coloursTool=$4

editorWidth=700
editorHeight=720
panelWidth=560              # the sequencer panel, right of the editor
contentWidth=$((editorWidth + panelWidth))
kickButtonCentre=(64 117)   # the KICK button's centre in the editor
jackPeriod=1024             # frames per JACK cycle
# Centres of the kick row's steps 1, 5 and 9 and of the tempo's value box, in
# the window's content.
kickStepCentres=(869 966 1063)
kickRowCentre=163
tempoBoxCentre=(819 596)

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

[ -n "${DISPLAY:-}" ] || fail "no X display: run this under tests/support/with-own-display.sh"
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

# The app's settings choosing JACK, as its audio settings dialog keeps them;
# the app would otherwise open ALSA's default device where ALSA has one.
chooseJack()
{
    mkdir -p "$HOME/.config"
    cat >"$HOME/.config/OSK ZABRO.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
SETTINGS
}

case "$mode" in
    jack | sequencer | quit-at-once | quit-at-once-jack) chooseJack ;;
esac

if [ "$mode" = jack ] || [ "$mode" = sequencer ] || [ "$mode" = quit-at-once-jack ]; then
    jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$jackPeriod" >"$work/jackd.log" 2>&1 &
    jackPid=$!
    waitFor 15 jackPorts "system:playback_" >/dev/null || fail "the JACK server did not start"
fi

findWindow()
{
    window=$(xdotool search --onlyvisible --name '^OSK ZABRO$' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}

# Starts the app with the given arguments and waits for its window, which
# must show the content at the zoom in percent set in $zoom. The window is
# JUCE's own frame (a border and a title bar with the Options, minimise and
# close buttons) around the 700 x 720 editor and the sequencer panel to its
# right, both zoomed. The desktop's scale, in $desktopScale, enlarges the
# frame too.
zoom=100
desktopScale=1
startApp()
{
    "$app" "$@" >>"$work/app.log" 2>&1 &
    appPid=$!

    waitFor 30 findWindow || fail "no visible window named OSK ZABRO appeared"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local width=$((contentWidth * zoom * desktopScale / 100)) height=$((editorHeight * zoom * desktopScale / 100))
    border=$(((WIDTH - width) / 2))
    top=$((HEIGHT - height - border))
    echo "window $window: ${WIDTH} x ${HEIGHT}, content at ($border, $top)"
    if [ $((WIDTH - width)) -ne $((2 * border)) ] || [ "$border" -lt 0 ] || [ "$border" -gt $((4 * desktopScale)) ] \
        || [ "$top" -lt "$border" ] || [ "$top" -gt $((border + 40 * desktopScale)) ]; then
        fail "a ${WIDTH} x ${HEIGHT} window does not frame the editor and the panel at ${zoom} %: ${width} x ${height}"
    fi
}

clickAt()
{
    xdotool mousemove --window "$window" "$1" "$2" click 1
}

clickInContent()
{
    clickAt $((border + $1)) $((top + $2))
}

# Presses the close button (the rightmost one in the title bar) and checks
# that the app quits cleanly.
closeApp()
{
    clickAt $((WIDTH - border - 18)) $(((border + top) / 2))

    exited() { ! kill -0 "$appPid" 2>/dev/null; }
    waitFor 20 exited || fail "the app did not quit after its close button was pressed"
    wait "$appPid"
    local status=$?
    appPid=""
    [ "$status" -eq 0 ] || fail "the app exited with status $status"
}

editorSettings="$HOME/.config/OSK ZABRO Editor.settings"

# Reads back an area of the content given in unzoomed coordinates, scaled as
# the window is: prints the number of colours and the most frequent one.
coloursAt()
{
    local scale=$((zoom * desktopScale))
    "$coloursTool" "$window" $((border + $1 * scale / 100)) $((top + $2 * scale / 100)) \
        $(($3 * scale / 100)) $(($4 * scale / 100))
}

# The window is drawn whole at its scale: the VOLUME knob, low in the
# editor, shows its arc and value, and the editor's bottom left corner and
# the panel's far bottom corner hold their backgrounds, not the black of an
# undrawn window.
checkDrawnWhole()
{
    local knob corner panelCorner
    drawn() { knob=$(coloursAt 124 612 88 84) && [ "$(echo "$knob" | awk '/^colours/ { print $2 }')" -gt 20 ]; }
    waitFor 20 drawn || fail "the VOLUME knob is not drawn where the scaled window has it: $knob"
    corner=$(coloursAt 0 700 20 20) || fail "the editor's bottom left corner cannot be read"
    echo "$corner" | grep -q '^most 0c0c0e$' || fail "the editor's bottom left corner is not its background: $corner"
    panelCorner=$(coloursAt $((contentWidth - 20)) 700 20 20) || fail "the panel's far corner cannot be read"
    echo "$panelCorner" | grep -q '^most 000000$' && fail "the panel's far corner is not drawn: $panelCorner"
    echo "drawn whole at $((zoom * desktopScale)) %: knob ${knob//$'\n'/, }; corners ${corner//$'\n'/, } and ${panelCorner//$'\n'/, }"
}

if [ "$mode" = zoom ]; then
    zoom=125
    startApp --zoom 125
    closeApp
    [ ! -e "$editorSettings" ] || fail "--zoom changed the default: $(cat "$editorSettings")"

    mkdir -p "$(dirname "$editorSettings")"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="zoom" val="150"/>\n</PROPERTIES>\n' >"$editorSettings"
    zoom=150
    startApp
    closeApp
    echo "PASS: $mode"
    exit 0
fi

if [ "$mode" = quit-at-once ] || [ "$mode" = quit-at-once-jack ]; then
    startApp
    closeApp
    grep -q 'deviceType="JACK"' "$HOME/.config/OSK ZABRO.settings" \
        || fail "the app did not keep JACK as its audio system: $(cat "$HOME/.config/OSK ZABRO.settings")"
    echo "PASS: $mode"
    exit 0
fi

if [ "$mode" = desktop-scale ]; then
    printf 'Gdk/WindowScalingFactor 2\n' >"$work/xsettingsd.conf"
    xsettingsd -c "$work/xsettingsd.conf" >"$work/xsettingsd.log" 2>&1 &
    settingsPid=$!
    # The manager announces the settings once its window is there.
    managerRunning() { xwininfo -root -children | grep -q '"xsettingsd"'; }
    waitFor 10 managerRunning || fail "xsettingsd did not start: $(cat "$work/xsettingsd.log")"

    desktopScale=2
    startApp
    checkDrawnWhole
    closeApp
    zoom=125
    startApp --zoom 125
    checkDrawnWhole
    closeApp
    kill "$settingsPid"
    wait "$settingsPid" 2>/dev/null
    echo "PASS: $mode"
    exit 0
fi

startApp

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

findAppPorts()
{
    waitFor 15 jackPorts "OSK ZABRO:out_" >/dev/null || fail "the app opened no JACK output ports"
    mapfile -t appPorts < <(jackPorts "OSK ZABRO:out_")
    [ "${#appPorts[@]}" -eq 2 ] || fail "expected two output ports, found: ${appPorts[*]}"
}

# Presses the space bar in the app's window while listening to it for five
# seconds, presses it again to stop, and checks the kicks heard: one every
# 0.8 s (steps 1 and 9 at 150 BPM, 4800 frames a step at 48 kHz), starting
# with the plain one on step 1, every second one (the accent) louder.
#
# The onsets are taken at the server's frame times. An accented and a plain
# kick cross the onset threshold up to two frames apart; two kicks of the same
# kind are 76800 frames apart to the frame. A cycle the app misses under load
# (an xrun) delays what follows by whole JACK periods, so the distances are
# checked modulo the period and allowed to be off by a few periods.
checkKicksPlayed()
{
    local output=$work/kicks-$1.txt
    measurePeak 240000 0 "$output" &
    local listener=$!
    listening() { grep -q '^listening' "$output"; }
    waitFor 30 listening || fail "could not listen to the app: $(cat "$output")"
    xdotool windowfocus --sync "$window" key space
    wait "$listener" || fail "could not listen to the app: $(cat "$output")"
    xdotool windowfocus --sync "$window" key space
    grep '^onset' "$output"

    awk -v period="$jackPeriod" '
        function offBy(distance, expected,   shift) {
            shift = distance - expected
            if (shift < -4 * period || shift > 4 * period) return period
            shift = ((shift % period) + period + period / 2) % period - period / 2
            return shift < 0 ? -shift : shift
        }
        BEGIN { n = 0 }
        /^onset/ { frame[n] = $2; peak[n] = $3; n++ }
        END {
            if (n < 5) { print "only " n " kicks heard"; exit 1 }
            for (i = 1; i < n; i++) {
                if (offBy(frame[i] - frame[i - 1], 38400) > 2) { print "kicks " i - 1 " and " i " are " frame[i] - frame[i - 1] " frames apart, not 38400"; exit 1 }
                if (i >= 2 && offBy(frame[i] - frame[i - 2], 76800) != 0) { print "kicks " i - 2 " and " i " are " frame[i] - frame[i - 2] " frames apart, not 76800"; exit 1 }
                if ((i % 2 == 1) != (peak[i] > peak[i - 1])) { print "kick " i " is not " (i % 2 ? "louder" : "softer") " than the one before"; exit 1 }
            }
        }' "$output" || fail "the sequencer did not play the clicked steps ($1)"
}

if [ "$mode" = sequencer ]; then
    findAppPorts

    clickInContent "${kickStepCentres[0]}" "$kickRowCentre"                # step 1: on
    for _ in 1 2; do clickInContent "${kickStepCentres[2]}" "$kickRowCentre"; done   # step 9: accent
    for _ in 1 2 3; do clickInContent "${kickStepCentres[1]}" "$kickRowCentre"; done # step 5: off again
    clickInContent "${tempoBoxCentre[@]}"
    xdotool type --delay 50 "150"
    xdotool key Return

    checkKicksPlayed "as clicked"
    closeApp
    pluginStateText "$HOME/.config/OSK ZABRO.settings" | grep -a -q 'x.......X.......' \
        || fail "the plug-in's state in the settings does not hold the pattern: $(cat "$HOME/.config/OSK ZABRO.settings")"

    startApp
    findAppPorts
    checkKicksPlayed "after a restart"
    closeApp
    echo "PASS: $mode"
    exit 0
fi

if [ "$mode" = jack ]; then
    findAppPorts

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

closeApp
echo "PASS: $mode"
