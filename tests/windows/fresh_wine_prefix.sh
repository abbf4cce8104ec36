#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests run in ($WINEPREFIX) afresh: no
# setting or file of an earlier run is seen.
set -euo pipefail

: "${WINEPREFIX:?the Windows tests need WINEPREFIX (ctest --preset windows sets it)}"
case "$WINEPREFIX" in
    */build/*) ;;
    *) echo "refusing to replace a Wine prefix outside a build tree: $WINEPREFIX" >&2; exit 1 ;;
esac

wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineboot -i
wineserver -w
echo "fresh Wine prefix: $WINEPREFIX"
