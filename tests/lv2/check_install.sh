#!/usr/bin/env bash
# Installs the build into a scratch prefix with `cmake --install` and checks
# the layout hosts expect: the VST3 and LV2 bundles under lib/, the app under
# bin/, and an installed LV2 bundle that lilv reads.
# Usage: check_install.sh <cmake> <build tree> <plug-in URI>
set -uo pipefail

cmake=$1
build=$2
uri=$3

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install failed"; exit 1; }

failures=0
for file in \
    "lib/vst3/OSK ZABRO.vst3/Contents/x86_64-linux/OSK ZABRO.so" \
    "lib/lv2/OSK ZABRO.lv2/libOSK ZABRO.so" \
    "lib/lv2/OSK ZABRO.lv2/manifest.ttl" \
    "lib/lv2/OSK ZABRO.lv2/dsp.ttl" \
    "lib/lv2/OSK ZABRO.lv2/ui.ttl"; do
    [ -f "$prefix/$file" ] || { echo "FAIL: $file is not installed"; failures=$((failures + 1)); }
done
[ -x "$prefix/bin/OSK ZABRO" ] || { echo "FAIL: bin/OSK ZABRO is not installed as a program"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] || exit 1

bash "$(dirname "$0")/check_bundle.sh" "$prefix/lib/lv2/OSK ZABRO.lv2" "$uri"
