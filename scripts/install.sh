#!/usr/bin/env bash
# Builds the plug-in in release mode, installs the VST3 bundle for the current
# user (~/.vst3) and renders the demo groove to show it working.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release

bundle="build/release/Zabro_artefacts/Release/VST3/OSK ZABRO.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/OSK ZABRO.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/OSK ZABRO.vst3"

mkdir -p build/demo
build/release/tools/render/zabro-render --output build/demo/zabro-demo.wav --png build/demo/zabro-demo.png
echo "Demo groove: $(pwd)/build/demo/zabro-demo.wav (waveform: $(pwd)/build/demo/zabro-demo.png)"
