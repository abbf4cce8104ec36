#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own made afresh:
# a silent install puts every file where it belongs and registers the
# uninstaller; the installed VST3 bundles load and play in the test host; a
# silent uninstall removes every file and the registry entry. Then the zip
# holds the same files.
#   check_installer.sh <setup.exe> <zip> <zabro_host_tests.exe> <prefix folder>
set -uo pipefail

setup=$1
zip=$2
hostTests=$3
export WINEPREFIX=$4

fail() { echo "FAIL: $*"; exit 1; }

[ -f "$setup" ] || fail "no installer at $setup"
[ -f "$zip" ] || fail "no zip at $zip"
case "$WINEPREFIX" in */build/*) ;; *) fail "refusing to use a Wine prefix outside a build tree" ;; esac

rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineboot -i && wineserver -w || fail "could not make a Wine prefix"

drive="$WINEPREFIX/drive_c"
programFolder="Program Files/OSK Audio/OSK ZABRO"
vst3Folder="Program Files/Common Files/VST3"
installedFiles=(
    "$programFolder/OSK ZABRO.exe"
    "$programFolder/zabro-render.exe"
    "$programFolder/zabro.ico"
    "$programFolder/LICENSE.txt"
    "$programFolder/README.txt"
    "$programFolder/Uninstall.exe"
    "$programFolder/patterns/rock-beat.zabropat"
    "$vst3Folder/OSK ZABRO.vst3/Contents/x86_64-win/OSK ZABRO.vst3"
    "$vst3Folder/OSK ZABRO Multi.vst3/Contents/x86_64-win/OSK ZABRO Multi.vst3"
    "ProgramData/Microsoft/Windows/Start Menu/Programs/OSK ZABRO.lnk"
)
uninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OSK ZABRO'

wine "$setup" /S
wineserver -w
for file in "${installedFiles[@]}"; do
    [ -f "$drive/$file" ] || fail "the installer did not install C:/$file"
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

wine "$drive/$programFolder/Uninstall.exe" /S
wineserver -w
for file in "${installedFiles[@]}"; do
    [ ! -e "$drive/$file" ] || fail "the uninstaller left C:/$file"
done
[ ! -e "$drive/Program Files/OSK Audio" ] || fail "the uninstaller left C:/Program Files/OSK Audio"
if wine reg query "$uninstallKey" >/dev/null 2>&1; then
    fail "the uninstaller left its registry entry"
fi
echo "uninstalled: no file and no registry entry left"

# The zip: the same program files and bundles, the licence and the README.
listing=$(unzip -Z1 "$zip")
for file in "OSK ZABRO.exe" zabro-render.exe LICENSE.txt README.txt patterns/rock-beat.zabropat \
            "VST3/OSK ZABRO.vst3/Contents/x86_64-win/OSK ZABRO.vst3" \
            "VST3/OSK ZABRO Multi.vst3/Contents/x86_64-win/OSK ZABRO Multi.vst3"; do
    grep -qxF "$file" <<<"$listing" || fail "the zip lacks $file"
done
echo "PASS: installer $(du -h "$setup" | cut -f1), zip $(du -h "$zip" | cut -f1)"
