#!/usr/bin/env bash
# Installs the build into a scratch prefix with `cmake --install` and checks
# the layout hosts expect: both plug-ins' VST3 and LV2 bundles under lib/, the
# programs under bin/, the example patterns and kits under share/osk-zabro/,
# and installed LV2 bundles that lilv reads. Then the example files as
# scripts/install.sh installs them for a user (in a scratch home), and
# scripts/uninstall.sh removing exactly those: the user's own kits, and a
# file of the user's among the examples, stay.
# Usage: check_install.sh <cmake> <build tree> <OSK ZABRO's URI> <OSK ZABRO Multi's URI>
set -uo pipefail

cmake=$1
build=$2
uris=("$3" "$4")
products=("OSK ZABRO" "OSK ZABRO Multi")
audio_outputs=(2 16)
source_tree=$(cd "$(dirname "$0")/../.." && pwd)

prefix=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$prefix" "$home"' EXIT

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

# The same files as the source tree's folder has of the pattern, byte for
# byte, and nothing else (at least one: an empty list is no example).
same_files()
{
    local installed=$1 source=$source_tree/$2 pattern=$3 names file
    names=$(find "$source" -maxdepth 1 -type f -name "$pattern" -printf '%f\n' | sort)
    [ -n "$names" ] && [ -d "$installed" ] || return 1
    [ "$(find "$installed" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)" = "$names" ] || return 1
    while IFS= read -r file; do
        cmp -s "$source/$file" "$installed/$file" || return 1
    done <<<"$names"
}
same_files "$prefix/share/osk-zabro/patterns" patterns '*.zabropat' \
    || { echo "FAIL: share/osk-zabro/patterns does not hold the example patterns"; failures=$((failures + 1)); }
same_files "$prefix/share/osk-zabro/example-kits" kits '*.zabrokit' \
    || { echo "FAIL: share/osk-zabro/example-kits does not hold the example kits"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] || exit 1

for i in "${!products[@]}"; do
    bash "$(dirname "$0")/check_bundle.sh" "$prefix/lib/lv2/${products[$i]}.lv2" "${uris[$i]}" "${products[$i]}" "${audio_outputs[$i]}" || exit 1
done

# The user's example files: the patterns where the app in ~/.local/bin looks
# ($HOME/.local/share), the kits where the plug-ins look ($XDG_DATA_HOME), here
# a different folder, so that each is seen to follow its own.
export HOME=$home XDG_DATA_HOME=$home/data
user_patterns=$home/.local/share/osk-zabro/patterns
user_examples=$home/data/osk-zabro/example-kits
own_kits=$home/data/osk-zabro/kits
(cd "$source_tree" && source scripts/user-files.sh && install_examples >/dev/null) \
    || { echo "FAIL: installing the example files for the user failed"; exit 1; }
same_files "$user_patterns" patterns '*.zabropat' || { echo "FAIL: $user_patterns does not hold the example patterns"; exit 1; }
same_files "$user_examples" kits '*.zabrokit' || { echo "FAIL: $user_examples does not hold the example kits"; exit 1; }

# Uninstalling, with a kit of the user's own, and one the user put among the
# examples: both stay, as do their folders; every example file goes.
mkdir -p "$own_kits"
own_kit=$(find "$source_tree/kits" -name '*.zabrokit' | head -n 1)
cp "$own_kit" "$own_kits/$(basename "$own_kit")"
echo '{}' >"$user_examples/Mine.zabrokit"
bash "$source_tree/scripts/uninstall.sh" >/dev/null || { echo "FAIL: scripts/uninstall.sh failed"; exit 1; }
cmp -s "$own_kit" "$own_kits/$(basename "$own_kit")" || { echo "FAIL: uninstalling changed the user's own kit"; exit 1; }
left=$(find "$home" -type f -printf '%P\n' | sort | tr '\n' '|')
[ "$left" = "data/osk-zabro/example-kits/Mine.zabrokit|data/osk-zabro/kits/$(basename "$own_kit")|" ] \
    || { echo "FAIL: after uninstalling, expected only the user's two kits, found: $left"; exit 1; }
[ ! -e "$user_patterns" ] || { echo "FAIL: uninstalling left $user_patterns"; exit 1; }

# Without the user's files, nothing of OSK ZABRO's is left.
rm -r "$own_kits" "$user_examples/Mine.zabrokit"
(cd "$source_tree" && source scripts/user-files.sh && install_examples >/dev/null) || exit 1
bash "$source_tree/scripts/uninstall.sh" >/dev/null || { echo "FAIL: scripts/uninstall.sh failed"; exit 1; }
for folder in "$home/data/osk-zabro" "$home/.local/share/osk-zabro"; do
    [ ! -e "$folder" ] || { echo "FAIL: uninstalling left $folder"; exit 1; }
done
echo "installed and uninstalled: $(find "$source_tree/kits" -name '*.zabrokit' | wc -l) example kits, $(find "$source_tree/patterns" -name '*.zabropat' | wc -l) example patterns"
