#!/usr/bin/env bash
# Builds the Windows release (scripts/build-windows.sh) and packs it into
#   build/package/osk-zabro-<version>-win64-setup.exe   an NSIS installer
#   build/package/osk-zabro-<version>-win64.zip         the same files, to copy by hand
# Both carry the example patterns and the example kits.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-windows.sh

build=build/windows
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
stage=build/windows-package/stage
output=build/package
setup="$output/osk-zabro-$version-win64-setup.exe"
zip="$output/osk-zabro-$version-win64.zip"

rm -rf "$stage"
mkdir -p "$stage/VST3" "$stage/patterns" "$stage/kits" "$output"

cp -r "$build/Zabro_artefacts/Release/VST3/OSK ZABRO.vst3" "$build/ZabroMulti_artefacts/Release/VST3/OSK ZABRO Multi.vst3" "$stage/VST3/"
cp "$build/Zabro_artefacts/Release/Standalone/OSK ZABRO.exe" "$build/tools/render/zabro-render.exe" "$stage/"
cp patterns/*.zabropat "$stage/patterns/"
cp kits/*.zabrokit "$stage/kits/"
find "$stage" -type f \( -name '*.exe' -o -name '*.vst3' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# Text files with Windows line ends.
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"

# The icon, from the same drawing as the Linux one, at the sizes Windows shows.
icons=build/windows-package/icons
mkdir -p "$icons"
for size in 16 32 48 256; do
    rsvg-convert --width $size --height $size --output "$icons/$size.png" packaging/com.oskaudio.Zabro.svg
done
icotool --create --output "$stage/zabro.ico" "$icons"/{16,32,48,256}.png

# The example patterns, by name, so that uninstalling removes only those.
for pattern in patterns/*.zabropat; do
    name=$(basename "$pattern")
    echo "File \"\${STAGE}\\patterns\\$name\"" >>"$stage/patterns-install.nsh"
    echo "Delete \"\$INSTDIR\\patterns\\$name\"" >>"$stage/patterns-uninstall.nsh"
done

# The example kits, by name too ("$" doubled, as NSIS reads it); the installer
# puts them in ProgramData, where the uninstaller finds them under the same
# names. KITS is the folder, defined in the installer.
for kit in kits/*.zabrokit; do
    name=$(basename "$kit")
    name=${name//\$/\$\$}
    echo "File \"\${STAGE}\\kits\\$name\"" >>"$stage/kits-install.nsh"
    echo "Delete \"\${KITS}\\$name\"" >>"$stage/kits-uninstall.nsh"
done

makensis -V2 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DOUTFILE="$PWD/$setup" packaging/windows/installer.nsi

rm -f "$zip"
(cd "$stage" && zip -q -r -X "$OLDPWD/$zip" "OSK ZABRO.exe" zabro-render.exe VST3 patterns kits LICENSE.txt README.txt)

echo "Installer: $setup ($(du -h "$setup" | cut -f1))"
echo "Zip:       $zip ($(du -h "$zip" | cut -f1))"
