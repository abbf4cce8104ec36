#!/usr/bin/env bash
# The arm64 Debian package against the amd64 one, file for file: the same
# paths, with the same modes, owners and link targets, where the VST3
# bundles' aarch64-linux folders stand for x86_64-linux; the same control
# fields but the architecture and the installed size; its programs and
# plug-in modules ARM code. Then lintian, which must report no error and no
# warning.
#   check_package.sh <arm64 .deb> <amd64 .deb>
set -uo pipefail

arm=$1
amd=$2
fail() { echo "FAIL: $*"; exit 1; }

[ -f "$arm" ] || fail "no arm64 package at $arm"
[ -f "$amd" ] || fail "no amd64 package at $amd (the x86-64 release's package test makes it)"
[ "$(dpkg-deb -f "$arm" Architecture)" = arm64 ] || fail "the package's architecture is $(dpkg-deb -f "$arm" Architecture)"

# Mode, owner, path and link target of every entry, without sizes and dates.
listing() { dpkg-deb -c "$1" | awk '{ $3 = ""; $4 = ""; $5 = ""; print }' | sed 's|/x86_64-linux/|/aarch64-linux/|' | sort; }
if ! difference=$(diff <(listing "$amd") <(listing "$arm")); then
    fail "the packages' contents differ (< amd64, > arm64):
$difference"
fi

controlFields() { dpkg-deb -f "$1" | grep -v -e '^Architecture:' -e '^Installed-Size:'; }
if ! difference=$(diff <(controlFields "$amd") <(controlFields "$arm")); then
    fail "the control fields differ (< amd64, > arm64):
$difference"
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$arm" "$root" || fail "dpkg-deb -x failed"
binaries=0
while IFS= read -r -d '' file; do
    if [ "$(head -c 4 "$file")" = $'\x7fELF' ]; then
        readelf -h "$file" | grep -q 'Machine:.*AArch64' || fail "${file#"$root"} is not ARM code"
        binaries=$((binaries + 1))
    fi
done < <(find "$root" -type f -print0)
[ "$binaries" -eq 6 ] || fail "expected 6 ARM binaries (2 programs, 4 plug-in modules), found $binaries"

lintian --fail-on error,warning "$arm" || fail "lintian reported errors or warnings (above)"
echo "PASS: $(listing "$arm" | wc -l) entries as in the amd64 package, $binaries ARM binaries, lintian clean"
