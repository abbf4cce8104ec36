#!/usr/bin/env bash
# Runs a command on a virtual X display of its own:
#   with-own-display.sh COMMAND [ARGUMENTS...]
# Display numbers are claimed from 99 upwards: Xvfb takes a number only when
# its lock file is free, and says through -displayfd when it is ready, so any
# number of these can start at once without racing for a number, as
# xvfb-run -a does. Numbers below 99 are left alone: the framework falls back
# to display :0 when DISPLAY is unset, and a test without a display must not
# reach a server that another test stops. The server stops with the command.
# Its screen is 1280 x 1024, or the size ZABRO_DISPLAY_SCREEN gives
# (WIDTHxHEIGHTxDEPTH), for windows that are larger.
set -uo pipefail

[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGUMENTS...]" >&2; exit 2; }

work=$(mktemp -d)
server=
stopServer()
{
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap stopServer EXIT

# Whether a client can open the display: once, in CI, a server that had said
# it was ready took no client; such a server is passed over.
takesClients()
{
    DISPLAY=$1 xdotool getdisplaygeometry >/dev/null 2>&1
}

mkfifo "$work/ready"
for number in $(seq 99 999); do
    Xvfb ":$number" -displayfd 3 -screen 0 "${ZABRO_DISPLAY_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$work/ready" >"$work/xvfb.log" 2>&1 &
    server=$!

    # Blocks until the server is ready, or has ended because the number is taken.
    if read -r -t 60 ready <"$work/ready" && [ "$ready" = "$number" ]; then
        if takesClients ":$number"; then
            DISPLAY=":$number" "$@"
            exit
        fi
        echo "$0: Xvfb said :$number was ready but took no client; trying the next number" >&2
        cat "$work/xvfb.log" >&2
    fi

    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=
done

echo "$0: Xvfb did not start on any display from :99 to :999" >&2
cat "$work/xvfb.log" >&2
exit 1
