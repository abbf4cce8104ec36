#!/usr/bin/env bash
# Checks the built LV2 bundle with lilv's own tools, as a user or a packager
# would: lv2ls finds the plug-in by its URI, and lv2info shows its ports,
# required features and presets.
# Usage: check_bundle.sh <.lv2 bundle> <plug-in URI> <plug-in name> <number of audio outputs>
set -uo pipefail

bundle=$(realpath "$1")
folder=$(dirname "$bundle")
uri=$2
name=$3
audio_outputs=$4
failures=0

fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

export LV2_PATH="$folder"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# lv2ls exits 0 even when a manifest does not parse, so read what it says.
timeout 60 lv2ls >"$work/lv2ls.out" 2>"$work/lv2ls.err" || fail "lv2ls did not run"
# The folder may hold other plug-ins' bundles too (an installed lib/lv2).
if ! grep -qxF "$uri" "$work/lv2ls.out"; then
    fail "lv2ls should list $uri, listed: $(tr '\n' ' ' <"$work/lv2ls.out")"
fi
if grep -qi 'error' "$work/lv2ls.err"; then
    fail "lilv reported errors while loading the bundle: $(cat "$work/lv2ls.err")"
fi

timeout 60 lv2info "$uri" >"$work/lv2info.out" 2>"$work/lv2info.err" || fail "lv2info $uri failed: $(cat "$work/lv2info.err")"

grep -Eq "^[[:space:]]*Name:[[:space:]]+$name\$" "$work/lv2info.out" || fail "lv2info shows no name $name"

for feature in \
    http://lv2plug.in/ns/ext/buf-size#boundedBlockLength \
    http://lv2plug.in/ns/ext/options#options \
    http://lv2plug.in/ns/ext/urid#map; do
    sed -n '/Required Features:/,/Optional Features:/p' "$work/lv2info.out" | grep "$feature" >/dev/null \
        || fail "required feature $feature is not listed"
done
grep -q 'http://lv2plug.in/ns/ext/state#interface' "$work/lv2info.out" || fail "the state interface is not listed"

# The four programs are published as presets.
presets=$(sed -n '/Presets:/,/^[[:space:]]*$/p' "$work/lv2info.out" | sed '1d;s/^[[:space:]]*//' | grep -v '^$' | sort | tr '\n' '|')
[ "$presets" = "808 Kit|909 Punch|Deep Sub|Tight & Dry|" ] || fail "presets should be the four programs, are: $presets"

# One line per port: its symbol and its sorted types. Parameters are LV2
# properties, so the only control ports are the wrapper's latency, free-wheeling
# and enabled ports.
ports=$(awk '
    /^[[:space:]]*Port [0-9]+:/ { port = $2 + 0; inType = 0; next }
    /^[[:space:]]*Type:/        { inType = 1; types[port] = $2; next }
    /^[[:space:]]*Symbol:/      { inType = 0; symbol[port] = $2; next }
    /^[[:space:]]*[A-Z][A-Za-z ]*:[[:space:]]/ { inType = 0; next }
    inType && NF == 1           { types[port] = types[port] " " $1 }
    END { for (p in symbol) { n = split(types[p], t, " "); for (i = 1; i <= n; i++) print p, symbol[p], t[i] } }
' "$work/lv2info.out" | sort -k1,1n -k3,3 | awk '
    NR == 1 || $1 != last { if (line != "") print line; line = $2; last = $1 }
    { line = line " " $3 }
    END { if (line != "") print line }
' | sed -E 's#http://lv2plug\.in/ns/(lv2core|ext/atom)\##_#g')

expected_ports="$(for ((i = 1; i <= audio_outputs; i++)); do echo "audio_out_$i _AudioPort _OutputPort"; done)
in _AtomPort _InputPort
out _AtomPort _OutputPort
latency _ControlPort _OutputPort
freeWheeling _ControlPort _InputPort
enabled _ControlPort _InputPort"

if [ "$ports" != "$expected_ports" ]; then
    fail "ports differ from the expected ones"
    echo "expected:"; echo "$expected_ports"
    echo "found:"; echo "$ports"
fi

# The atom input carries MIDI, and the bundle's files name the plug-in by its URI.
grep -q "midi:MidiEvent" "$bundle/dsp.ttl" || fail "the atom input does not declare MIDI events"
for file in manifest.ttl dsp.ttl; do
    grep -q "^<$uri>\$" "$bundle/$file" || fail "$file does not describe <$uri>"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; lv2info said:"
    cat "$work/lv2info.out"
    exit 1
fi
echo "LV2 bundle checks passed"
