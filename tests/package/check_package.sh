#!/usr/bin/env bash
# Unpacks the Debian package with dpkg-deb into a scratch folder and checks it
# as a distribution and a host would see it: lintian's verdict, the control
# fields, the layout, the example patterns and kits, the desktop entry, icons and AppStream
# metadata under one ID, the programs and their manual pages, and every
# plug-in bundle loaded from the unpacked folder by a bare host.
# Usage: check_package.sh <.deb (a glob matching one file)> <application ID> <zabro-bundle-probe>
set -uo pipefail

# The plug-in bundles: format | folder in the package | VST3 class name or LV2 URI.
bundles=(
    "vst3|usr/lib/vst3/OSK ZABRO.vst3|OSK ZABRO"
    "lv2|usr/lib/lv2/OSK ZABRO.lv2|urn:osk-audio:zabro"
    "vst3|usr/lib/vst3/OSK ZABRO Multi.vst3|OSK ZABRO Multi"
    "lv2|usr/lib/lv2/OSK ZABRO Multi.lv2|urn:osk-audio:zabro-multi"
)

shopt -s nullglob
# shellcheck disable=SC2206 # the glob is meant to expand
debs=($1)
app_id=$2
probe=$3
failures=0

fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

[ ${#debs[@]} -eq 1 ] || { echo "FAIL: expected one package matching $1, found ${#debs[@]}"; exit 1; }
deb=${debs[0]}
echo "Package: $deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x failed"; exit 1; }

# lintian, Debian's package checker, finds no error and no warning (its
# informational notes are shown, not counted).
lintian --fail-on error,warning "$deb" || fail "lintian reported errors or warnings (above)"

# Control fields: the dependencies were found in the binaries (libc6 is linked
# by every one of them), the X libraries JUCE opens at run time are added.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = osk-zabro ] || fail "package name is $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture is $(field Architecture)"
for dependency in libc6 libstdc++6 libfreetype6 libx11-6; do
    field Depends | tr ',' '\n' | sed 's/(.*//; s/ //g' | grep -Fx "$dependency" >/dev/null || fail "Depends lacks $dependency: $(field Depends)"
done

# Layout: nothing outside /usr, the programs and the shared files where
# desktops and hosts look for them.
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "files outside /usr: $outside"
programs=$(cd "$root/usr/bin" && ls | tr '\n' ' ')
[ "$programs" = "osk-zabro zabro-render " ] || fail "/usr/bin should hold osk-zabro and zabro-render, holds: $programs"
for program in osk-zabro zabro-render; do
    [ -x "$root/usr/bin/$program" ] || fail "/usr/bin/$program is not executable"
done
for file in \
    "usr/share/applications/$app_id.desktop" \
    "usr/share/metainfo/$app_id.metainfo.xml" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "usr/share/icons/hicolor/256x256/apps/$app_id.png" \
    "usr/share/doc/osk-zabro/copyright"; do
    [ -f "$root/$file" ] || fail "$file is missing"
done
# Every example pattern of the source tree, unchanged, and no other file,
# where the app's Load starts.
example_patterns="usr/share/osk-zabro/patterns"
source_patterns=("$(dirname "$0")"/../../patterns/*.zabropat)
[ ${#source_patterns[@]} -gt 0 ] || fail "the source tree has no example patterns"
for pattern in "${source_patterns[@]}"; do
    cmp -s "$pattern" "$root/$example_patterns/$(basename "$pattern")" || fail "$example_patterns/$(basename "$pattern") is missing or differs from patterns/"
done
packaged_patterns=$(find "$root/$example_patterns" -mindepth 1 2>/dev/null | wc -l)
[ "$packaged_patterns" -eq ${#source_patterns[@]} ] || fail "$example_patterns holds $packaged_patterns entries, patterns/ ${#source_patterns[@]} patterns"
# Every example kit of the source tree, unchanged, and no other file, where
# the plug-ins and the app look for them (osk-zabro/example-kits of the XDG
# data folders).
example_kits="usr/share/osk-zabro/example-kits"
source_kits=("$(dirname "$0")"/../../kits/*.zabrokit)
[ ${#source_kits[@]} -gt 0 ] || fail "the source tree has no example kits"
for kit in "${source_kits[@]}"; do
    cmp -s "$kit" "$root/$example_kits/$(basename "$kit")" || fail "$example_kits/$(basename "$kit") is missing or differs from kits/"
done
packaged_kits=$(find "$root/$example_kits" -mindepth 1 2>/dev/null | wc -l)
[ "$packaged_kits" -eq ${#source_kits[@]} ] || fail "$example_kits holds $packaged_kits entries, kits/ ${#source_kits[@]} kits"
file --brief "$root/usr/share/icons/hicolor/256x256/apps/$app_id.png" | grep -q '^PNG image data, 256 x 256' \
    || fail "the PNG icon is not a 256x256 PNG"
file --brief "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" | grep -q 'SVG' || fail "the scalable icon is not an SVG"

# The desktop entry and the metadata validate and name one another by the ID.
desktop="$root/usr/share/applications/$app_id.desktop"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate reported problems"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate reported problems"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry's icon is not $app_id"
grep -qx "Exec=osk-zabro" "$desktop" || fail "the desktop entry does not start osk-zabro"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metadata's ID is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" || fail "the metadata does not launch $app_id.desktop"

# Each program has its manual page, compressed, which man renders without a
# warning.
for program in osk-zabro zabro-render; do
    page="usr/share/man/man1/$program.1.gz"
    [ -f "$root/$page" ] || { fail "$page is missing"; continue; }
    gzip --test "$root/$page" || fail "$page is not gzip-compressed"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $page: $warnings"
done

# The packaged programs tell the package's version; the renderer renders (the
# app needs a display; its own tests run it).
for program in osk-zabro zabro-render; do
    said=$(timeout 20 "$root/usr/bin/$program" --version)
    [ "$said" = "$program $(field Version)" ] || fail "$program --version says '$said', the package is $(field Version)"
done
"$root/usr/bin/zabro-render" --help | grep -- '--no-preroll' >/dev/null || fail "zabro-render --help failed"
"$root/usr/bin/zabro-render" --length 0.5 -o "$root/demo.wav" || fail "zabro-render could not render"
[ -s "$root/demo.wav" ] || fail "zabro-render wrote no file"

# Every bundle loads from the unpacked folder and plays; lilv lists exactly
# the packaged LV2 URIs.
expected_uris=()
for row in "${bundles[@]}"; do
    IFS='|' read -r format folder identity <<<"$row"
    [ -d "$root/$folder" ] || { fail "$folder is missing"; continue; }
    if [ "$format" = lv2 ]; then
        expected_uris+=("$identity")
        "$probe" lv2 "$root/usr/lib/lv2" "$identity" || fail "the LV2 plug-in $identity did not load and play"
    else
        "$probe" vst3 "$root/$folder" "$identity" || fail "the VST3 bundle $folder did not load and play"
    fi
done
listed=$(LV2_PATH="$root/usr/lib/lv2" lv2ls | sort | tr '\n' ' ')
wanted=$(printf '%s\n' "${expected_uris[@]}" | sort | tr '\n' ' ')
[ "$listed" = "$wanted" ] || fail "lv2ls lists '$listed', expected '$wanted'"
bundle_count=$(find "$root/usr/lib/vst3" "$root/usr/lib/lv2" -mindepth 1 -maxdepth 1 | wc -l)
[ "$bundle_count" -eq ${#bundles[@]} ] || fail "the package holds $bundle_count bundles, the table ${#bundles[@]}"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "Package checks passed"
