#!/usr/bin/env bash
# Runs the app and zabro-render from a script as a user would over ssh: with
# no X display and no JACK server. Each run is traced with strace to see what
# it opened, and must end within a generous time.
#
#   check_command_line.sh answers <app> <zabro-render> <version>
#       --version prints "<program> <version>", --help a usage; both exit 0
#       and open no window and no audio.
#   check_command_line.sh refusals <app> <zabro-render> <version>
#       an unknown option or argument is refused in one line on the standard
#       error, with a non-zero exit, before anything is opened.
#   check_command_line.sh no-display <app> <zabro-render> <version>
#       the app started without a reachable X display says so in one line and
#       exits with status 1, without a crash and before it opens audio.
set -uo pipefail

mode=$1
app=$2
render=$3
version=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# What opening a window or audio leaves in a trace: a connection to an X
# server; the JACK library loaded or a JACK server's files reached; ALSA's
# configuration read or a sound device opened.
xDisplay='X11-unix'
audio='libjack|/jack_|/dev/snd/|/usr/share/alsa/'

# run <name> <program> [arguments...]: runs the program with no DISPLAY, no
# JACK server to reach and a home of its own, under strace; leaves its
# standard output, standard error, trace and exit status in $work/<name>.*.
run()
{
    local name=$1
    shift
    mkdir -p "$work/home"
    # LeakSanitizer cannot run under strace; a sanitizer build's leaks are
    # checked by the other tests.
    env -u DISPLAY HOME="$work/home" \
        JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER="zabro-cli-test-$$" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "${runEnvironment[@]}" \
        timeout 20 strace -f -qq -e trace=connect,open,openat -o "$work/$name.trace" "$@" \
        >"$work/$name.out" 2>"$work/$name.err"
    echo $? >"$work/$name.status"
}
runEnvironment=()

status() { cat "$work/$1.status"; }
lineCount() { awk 'END { print NR }' "$work/$1.$2"; }

# checkTrace <name> <pattern> <what>: the trace shows nothing that matches.
checkTrace()
{
    local found
    found=$(grep -E "$2" "$work/$1.trace" | head -n 3)
    [ -z "$found" ] || fail "$1: $3: $found"
}

# checkEnded <name>: ended by itself, in time, not by a signal.
checkEnded()
{
    local code
    code=$(status "$1")
    [ "$code" -ne 124 ] || fail "$1: no answer within 20 seconds"
    [ "$code" -lt 128 ] || fail "$1: ended by signal $((code - 128))"
}

# checkOneLine <name> <stream>: exactly one line, ending in a newline.
checkOneLine()
{
    [ "$(lineCount "$1" "$2")" -eq 1 ] && [ -z "$(tail -c 1 "$work/$1.$2")" ] \
        || fail "$1: expected one line on std$2, got: $(cat "$work/$1.$2")"
}

# The programs: name as they call themselves | path.
programs=("osk-zabro|$app" "zabro-render|$render")

case $mode in
answers)
    for row in "${programs[@]}"; do
        IFS='|' read -r program path <<<"$row"
        for option in --version --help -h; do
            name="$program $option"
            run "$name" "$path" "$option"
            checkEnded "$name"
            [ "$(status "$name")" -eq 0 ] || fail "$name: exit status $(status "$name")"
            [ ! -s "$work/$name.err" ] || fail "$name: wrote to stderr: $(cat "$work/$name.err")"
            if [ "$option" = --version ]; then
                checkOneLine "$name" out
                [ "$(cat "$work/$name.out")" = "$program $version" ] \
                    || fail "$name: printed '$(cat "$work/$name.out")', expected '$program $version'"
            else
                head -n 1 "$work/$name.out" | grep -q "^Usage: $program " || fail "$name: no usage line first"
                grep -q -- '--version' "$work/$name.out" || fail "$name: the usage does not name --version"
            fi
            checkTrace "$name" "$xDisplay" "reached an X display"
            checkTrace "$name" "$audio" "opened audio"
        done
    done
    grep -q 'JACK' "$work/osk-zabro --help.out" && grep -q 'ALSA' "$work/osk-zabro --help.out" \
        && grep -q 'README' "$work/osk-zabro --help.out" \
        || fail "osk-zabro --help does not say how audio is chosen (ALSA, JACK, the README)"
    ;;

refusals)
    # program | arguments | the argument the message must name
    cases=(
        "osk-zabro|--loud|--loud"
        "osk-zabro|song.mid|song.mid"
        "osk-zabro|--version --loud|--loud"
        "osk-zabro|--zoom 120|--zoom 120"
        "osk-zabro|--zoom|--zoom"
        "osk-zabro|--zoom 150 --zoom|--zoom"
        "zabro-render|--loud|--loud"
        "zabro-render|--version --loud|--loud"
    )
    for row in "${cases[@]}"; do
        IFS='|' read -r program arguments named <<<"$row"
        path=$app
        [ "$program" = zabro-render ] && path=$render
        name="$program $arguments"
        # shellcheck disable=SC2086 # the arguments are meant to split
        run "$name" "$path" $arguments
        checkEnded "$name"
        [ "$(status "$name")" -ne 0 ] || fail "$name: exit status 0"
        [ ! -s "$work/$name.out" ] || fail "$name: wrote to stdout: $(cat "$work/$name.out")"
        checkOneLine "$name" err
        grep -q "^$program: .*'$named'" "$work/$name.err" || fail "$name: the message does not name '$named': $(cat "$work/$name.err")"
        checkTrace "$name" "$xDisplay" "reached an X display"
        checkTrace "$name" "$audio" "opened audio"
    done
    ;;

no-display)
    # An X display number that no server has: no socket of that number. The
    # tests' own displays are numbered from 99 up, so none of them takes it
    # while this runs.
    display=98
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
        display=$((display - 1))
    done

    # DISPLAY as set | what the message must name
    cases=("unset|DISPLAY is not set" ":$display|':$display'")
    for row in "${cases[@]}"; do
        IFS='|' read -r setting named <<<"$row"
        name="osk-zabro with DISPLAY $setting"
        runEnvironment=()
        [ "$setting" = unset ] || runEnvironment=(DISPLAY="$setting")
        run "$name" "$app"
        checkEnded "$name"
        [ "$(status "$name")" -eq 1 ] || fail "$name: exit status $(status "$name"), expected 1"
        checkOneLine "$name" err
        grep -q "^osk-zabro: .*$named" "$work/$name.err" || fail "$name: the message does not name $named: $(cat "$work/$name.err")"
        grep -q "^osk-zabro: .*X display" "$work/$name.err" || fail "$name: the message does not say an X display is needed"
        checkTrace "$name" "$audio" "opened audio"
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
