#!/usr/bin/env bash
# zabro-render.exe under Wine: the demo groove into a WAV file with its PNG
# picture, every output of OSK ZABRO Multi into a stems folder, and a pattern
# file's pattern rendered and exported as MIDI.
#   check_render.sh <zabro-render.exe> <scratch folder> <a pattern file>
set -uo pipefail

render=$1
work=$2
patternFile=$3

fail() { echo "FAIL: $*"; exit 1; }

# A WAV file: RIFF/WAVE header and more than a second of 24-bit stereo audio.
isWav()
{
    [ "$(head -c 4 "$1")" = RIFF ] && [ "$(head -c 12 "$1" | tail -c 4)" = WAVE ] && [ "$(stat -c %s "$1")" -gt 288000 ]
}

rm -rf "$work"
mkdir -p "$work"
# Wine shows the Linux root as drive Z:.
windowsPath() { printf 'Z:%s' "${1//\//\\}"; }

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

wine "$render" --pattern-file "$(windowsPath "$patternFile")" --pattern B --repeats 2 \
    --output "$(windowsPath "$work")\\pattern.wav" || fail "rendering a pattern failed"
isWav "$work/pattern.wav" || fail "pattern.wav is no WAV file of the pattern"
wine "$render" --pattern-file "$(windowsPath "$patternFile")" --export-midi "$(windowsPath "$work")\\pattern.mid" \
    || fail "exporting a pattern as MIDI failed"
[ "$(head -c 4 "$work/pattern.mid")" = MThd ] || fail "pattern.mid is no standard MIDI file"

# An unknown option is refused with a non-zero exit.
if wine "$render" --no-such-option >/dev/null 2>&1; then
    fail "an unknown option was accepted"
fi
echo "PASS: demo, picture, $(printf '%s ' "${stems[@]##*/}")and a pattern as audio and MIDI"
