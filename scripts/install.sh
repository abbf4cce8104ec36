#!/usr/bin/env bash
# Builds the plug-ins, the app and zabro-render in release mode (no tests, no
# benchmarks) and installs them for the current user: the VST3 bundles into
# ~/.vst3, the LV2 bundles into ~/.lv2, the app as osk-zabro and zabro-render
# into ~/.local/bin, their manual pages into ~/.local/share/man/man1, and the
# app's menu entry, icon, example patterns and example kits under
# ~/.local/share (the kits under $XDG_DATA_HOME when it is set).
# Then renders the demo groove to show it working. scripts/uninstall.sh
# removes what it installed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/user-files.sh

bash scripts/install-deps.sh build
bash scripts/configure-release.sh

targets=()
for row in "${plugin_bundles[@]}" "${programs[@]}"; do
    targets+=("${row%%|*}")
done
targets+=("$man_pages_target")
cmake --build --preset release --target "${targets[@]}"

build=build/release

for row in "${plugin_bundles[@]}"; do
    IFS='|' read -r _ bundle <<<"$row"
    folder=$(bundle_folder "$bundle")
    mkdir -p "$folder"
    # Replaces the whole bundle, so no file of an older build stays.
    rm -rf "${folder:?}/$(basename "$bundle")"
    cp -r "$build/$bundle" "$folder/"
    echo "Installed: $folder/$(basename "$bundle")"
done

mkdir -p "$bin_folder"
for row in "${programs[@]}"; do
    IFS='|' read -r _ program name <<<"$row"
    install -m 755 "$build/$program" "$bin_folder/$name"
    echo "Installed: $bin_folder/$name"
done

mkdir -p "$man_folder"
for page in "${man_pages[@]}"; do
    install -m 644 "$build/$page" "$man_folder/"
    echo "Installed: $man_folder/$(basename "$page")"
done

# The menu entry starts the app by its full path: ~/.local/bin is on the
# PATH of a login shell only when it existed at login. Desktops watch these
# folders and show the entry without further ado.
mkdir -p "$(dirname "$desktop_entry")" "$(dirname "$icon")"
sed "s|^Exec=osk-zabro\$|Exec=\"$bin_folder/osk-zabro\"|" "packaging/$app_id.desktop" >"$desktop_entry"
install -m 644 "packaging/$app_id.svg" "$icon"
echo "Installed: $desktop_entry (menu entry \"OSK ZABRO\") and $icon"

install_examples

case ":$PATH:" in
    *":$bin_folder:"*) ;;
    *) echo "Note: $bin_folder is not on your PATH; start the app as $bin_folder/osk-zabro" ;;
esac

mkdir -p build/demo
"$build/tools/render/zabro-render" --output build/demo/zabro-demo.wav --png build/demo/zabro-demo.png
echo "Demo groove: $(pwd)/build/demo/zabro-demo.wav (waveform: $(pwd)/build/demo/zabro-demo.png)"
