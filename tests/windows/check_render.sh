#!/usr/bin/env bash
# zabro-render.exe under Wine: the demo groove into a WAV file with its PNG
# picture, and every output of OSK ZABRO Multi into a stems folder.
#   check_render.sh <zabro-render.exe> <scratch folder>
set -uo pipefail

render=$1
work=$2

fail() { echo "FAIL: $*"; exit 1; }

# A WAV file: RIFF/WAVE header and more than a second of 24-bit stereo audio.
isWav()
{
    [ "$(head -c 4 "$1")" = RIFF ] && [ "$(head -c 12 "$1" | tail -c 4)" = WAVE ] && [ "$(stat -c %s "$1")" -gt 288000 ]
}

rm -rf "$work"
mkdir -p "$work"
windowsPath() { winepath -w "$1" 2>/dev/null; }

wine "$render" --output "$(windowsPath "$work")\\demo.wav" --png "$(windowsPath "$work")\\demo.png" \
    || fail "rendering the demo failed"
isWav "$work/demo.wav" || fail "demo.wav is no WAV file of the demo"
[ "$(head -c 4 "$work/demo.png" | tail -c 3)" = PNG ] || fail "demo.png is no PNG file"

wine "$render" --stems "$(windowsPath "$work")\\stems" || fail "rendering the stems failed"
stems=("$work"/stems/*.wav)
[ "${#stems[@]}" -eq 8 ] || fail "expected 8 stem files, found ${#stems[@]}: ${stems[*]}"
for stem in "${stems[@]}"; do
    isWav "$stem" || fail "$(basename "$stem") is no WAV file"
done

# An unknown option is refused with a non-zero exit.
if wine "$render" --no-such-option >/dev/null 2>&1; then
    fail "an unknown option was accepted"
fi
echo "PASS: demo, picture and $(printf '%s ' "${stems[@]##*/}")"
