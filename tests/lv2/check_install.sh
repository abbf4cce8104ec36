#!/usr/bin/env bash
# Installs the build into a scratch prefix with `cmake --install` and checks
# the layout hosts expect: both plug-ins' VST3 and LV2 bundles under lib/, the
# programs under bin/, and installed LV2 bundles that lilv reads.
# Usage: check_install.sh <cmake> <build tree> <OSK ZABRO's URI> <OSK ZABRO Multi's URI>
set -uo pipefail

cmake=$1
build=$2
uris=("$3" "$4")
products=("OSK ZABRO" "OSK ZABRO Multi")
audio_outputs=(2 16)

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install failed"; exit 1; }

failures=0
for product in "${products[@]}"; do
    for file in \
        "lib/vst3/$product.vst3/Contents/x86_64-linux/$product.so" \
        "lib/lv2/$product.lv2/lib$product.so" \
        "lib/lv2/$product.lv2/manifest.ttl" \
        "lib/lv2/$product.lv2/dsp.ttl" \
        "lib/lv2/$product.lv2/ui.ttl"; do
        [ -f "$prefix/$file" ] || { echo "FAIL: $file is not installed"; failures=$((failures + 1)); }
    done
done
for program in osk-zabro zabro-render; do
    [ -x "$prefix/bin/$program" ] || { echo "FAIL: bin/$program is not installed as a program"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] || exit 1

for i in "${!products[@]}"; do
    bash "$(dirname "$0")/check_bundle.sh" "$prefix/lib/lv2/${products[$i]}.lv2" "${uris[$i]}" "${products[$i]}" "${audio_outputs[$i]}" || exit 1
done
