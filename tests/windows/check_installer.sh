#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own made afresh:
# a silent install puts every file where it belongs (the example kits, each
# unchanged, in ProgramData) and registers the uninstaller; the installed VST3
# bundles load and play in the test host; a silent uninstall removes every
# file, the folders it made and the registry entry, while a kit in the user's
# own kit folder, and a file the user put among the example kits, stay. Then
# the zip holds the same files.
#   check_installer.sh <setup.exe> <zip> <zabro_host_tests.exe> <prefix folder>
set -uo pipefail

setup=$1
zip=$2
hostTests=$3
export WINEPREFIX=$4

fail() { echo "FAIL: $*"; exit 1; }
source_tree=$(cd "$(dirname "$0")/../.." && pwd)

[ -f "$setup" ] || fail "no installer at $setup"
[ -f "$zip" ] || fail "no zip at $zip"
case "$WINEPREFIX" in */build/*) ;; *) fail "refusing to use a Wine prefix outside a build tree" ;; esac

rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineboot -i && wineserver -w || fail "could not make a Wine prefix"

drive="$WINEPREFIX/drive_c"
programFolder="Program Files/OSK Audio/OSK ZABRO"
vst3Folder="Program Files/Common Files/VST3"
kitFolder="ProgramData/OSK Audio/OSK ZABRO/Example Kits"
shopt -s nullglob
kits=("$source_tree"/kits/*.zabrokit)
patterns=("$source_tree"/patterns/*.zabropat)
shopt -u nullglob
[ ${#kits[@]} -gt 0 ] || fail "the source tree has no example kits"
[ ${#patterns[@]} -gt 0 ] || fail "the source tree has no example patterns"
installedFiles=(
    "$programFolder/OSK ZABRO.exe"
    "$programFolder/zabro-render.exe"
    "$programFolder/zabro.ico"
    "$programFolder/LICENSE.txt"
    "$programFolder/README.txt"
    "$programFolder/Uninstall.exe"
    "$vst3Folder/OSK ZABRO.vst3/Contents/x86_64-win/OSK ZABRO.vst3"
    "$vst3Folder/OSK ZABRO Multi.vst3/Contents/x86_64-win/OSK ZABRO Multi.vst3"
    "ProgramData/Microsoft/Windows/Start Menu/Programs/OSK ZABRO.lnk"
)
for kit in "${kits[@]}"; do
    installedFiles+=("$kitFolder/$(basename "$kit")")
done
for pattern in "${patterns[@]}"; do
    installedFiles+=("$programFolder/patterns/$(basename "$pattern")")
done
uninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OSK ZABRO'

wine "$setup" /S
wineserver -w
for file in "${installedFiles[@]}"; do
    [ -f "$drive/$file" ] || fail "the installer did not install C:/$file"
done
for kit in "${kits[@]}"; do
    cmp -s "$kit" "$drive/$kitFolder/$(basename "$kit")" || fail "the installed kit $(basename "$kit") differs from kits/"
done
echo "installed: ${#installedFiles[@]} files"

registry=$(wine reg query "$uninstallKey" 2>/dev/null | tr -d '\r')
echo "$registry"
for value in "DisplayName.*OSK ZABRO" "Publisher.*OSK Audio" "DisplayVersion.*[0-9]+\.[0-9]+\.[0-9]+" \
             "DisplayIcon.*zabro\.ico" "UninstallString.*Uninstall\.exe" "EstimatedSize.*0x[0-9a-f]+"; do
    grep -Eq "$value" <<<"$registry" || fail "the uninstaller's registry entry lacks $value"
done

# The installed bundles, as a Windows host finds them.
ZABRO_VST3_BUNDLE='C:\Program Files\Common Files\VST3\OSK ZABRO.vst3' \
ZABRO_MULTI_VST3_BUNDLE='C:\Program Files\Common Files\VST3\OSK ZABRO Multi.vst3' \
    wine "$hostTests" '--gtest_filter=HostIdentity.*:HostSound.*:HostMulti.ScanDescribesItsOwnInstrument' \
    || fail "the installed bundles did not load and play"

# The user's own kit, named as an example kit is, in the user's kit folder,
# and a file of the user's among the example kits.
userAppData=$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
userKitFolder=$(realpath -m "$(winepath -u "$userAppData\\OSK Audio\\OSK ZABRO\\Kits" 2>/dev/null)")
case "$userKitFolder" in "$drive"/users/*/Kits) ;; *) fail "the user's kit folder is not in the prefix: '$userKitFolder' (APPDATA '$userAppData')" ;; esac
userKit="$userKitFolder/$(basename "${kits[0]}")"
mkdir -p "$userKitFolder"
cp "${kits[0]}" "$userKit"
echo '{}' >"$drive/$kitFolder/Mine.zabrokit"

wine "$drive/$programFolder/Uninstall.exe" /S
wineserver -w
for file in "${installedFiles[@]}"; do
    [ ! -e "$drive/$file" ] || fail "the uninstaller left C:/$file"
done
[ ! -e "$drive/Program Files/OSK Audio" ] || fail "the uninstaller left C:/Program Files/OSK Audio"
if wine reg query "$uninstallKey" >/dev/null 2>&1; then
    fail "the uninstaller left its registry entry"
fi
cmp -s "${kits[0]}" "$userKit" || fail "the uninstaller removed or changed the user's own kit $userKit"
[ -f "$drive/$kitFolder/Mine.zabrokit" ] || fail "the uninstaller removed a file of the user's among the example kits"
left=$(cd "$drive/ProgramData/OSK Audio" && find . -type f | tr '\n' '|')
[ "$left" = "./OSK ZABRO/Example Kits/Mine.zabrokit|" ] || fail "the uninstaller left in C:/ProgramData/OSK Audio: $left"

# Without the user's file, nothing is left in ProgramData either.
rm "$drive/$kitFolder/Mine.zabrokit"
wine "$setup" /S
wineserver -w
[ -f "$drive/$kitFolder/$(basename "${kits[0]}")" ] || fail "the second install did not install the example kits"
wine "$drive/$programFolder/Uninstall.exe" /S
wineserver -w
[ ! -e "$drive/ProgramData/OSK Audio" ] || fail "the uninstaller left C:/ProgramData/OSK Audio"
cmp -s "${kits[0]}" "$userKit" || fail "the second uninstall removed or changed the user's own kit"
echo "uninstalled: no file and no registry entry left; the user's kits stayed"

# The zip: the same program files and bundles, the licence and the README.
listing=$(unzip -Z1 "$zip")
exampleEntries=()
for kit in "${kits[@]}"; do
    exampleEntries+=("kits/$(basename "$kit")")
done
for pattern in "${patterns[@]}"; do
    exampleEntries+=("patterns/$(basename "$pattern")")
done
for file in "OSK ZABRO.exe" zabro-render.exe LICENSE.txt README.txt "${exampleEntries[@]}" \
            "VST3/OSK ZABRO.vst3/Contents/x86_64-win/OSK ZABRO.vst3" \
            "VST3/OSK ZABRO Multi.vst3/Contents/x86_64-win/OSK ZABRO Multi.vst3"; do
    grep -qxF "$file" <<<"$listing" || fail "the zip lacks $file"
done
echo "PASS: installer $(du -h "$setup" | cut -f1), zip $(du -h "$zip" | cut -f1)"
