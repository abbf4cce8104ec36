#!/usr/bin/env bash
# Builds the plug-in in release mode, installs it for the current user (the
# VST3 bundle into ~/.vst3, the LV2 bundle into ~/.lv2, the Standalone app into
# ~/.local/bin) and renders the demo groove to show it working.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release

artefacts="build/release/Zabro_artefacts/Release"

# Replaces a bundle folder in a plug-in folder, so no file of an older build stays.
install_bundle()
{
    local bundle=$1 folder=$2
    mkdir -p "$folder"
    rm -rf "${folder:?}/$(basename "$bundle")"
    cp -r "$bundle" "$folder/"
    echo "Installed: $folder/$(basename "$bundle")"
}

install_bundle "$artefacts/VST3/OSK ZABRO.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/OSK ZABRO.lv2" "$HOME/.lv2"

mkdir -p "$HOME/.local/bin"
install -m 755 "$artefacts/Standalone/OSK ZABRO" "$HOME/.local/bin/OSK ZABRO"
echo "Installed: $HOME/.local/bin/OSK ZABRO"
case ":$PATH:" in
    *":$HOME/.local/bin:"*) ;;
    *) echo "Note: $HOME/.local/bin is not on your PATH; start the app as \"$HOME/.local/bin/OSK ZABRO\"" ;;
esac

mkdir -p build/demo
build/release/tools/render/zabro-render --output build/demo/zabro-demo.wav --png build/demo/zabro-demo.png
echo "Demo groove: $(pwd)/build/demo/zabro-demo.wav (waveform: $(pwd)/build/demo/zabro-demo.png)"
