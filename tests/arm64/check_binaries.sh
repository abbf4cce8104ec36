#!/usr/bin/env bash
# The 64-bit ARM build's programs and plug-in modules (a bundle stands for the
# modules inside it) are ARM code that needs no x86-64 maths library and
# holds no x86-64 dispatch: no glibc vector maths (_ZGVbN2v_sin and the
# like), no copies compiled
# for AVX and chosen at run time (target_clones' .avx2 and .resolver).
#   check_binaries.sh <program or bundle>...
set -uo pipefail

fail() { echo "FAIL: $*"; exit 1; }

binaries=()
for argument in "$@"; do
    if [ -d "$argument" ]; then
        mapfile -t -O "${#binaries[@]}" binaries < <(find "$argument" -name '*.so' -type f)
    else
        binaries+=("$argument")
    fi
done
[ "${#binaries[@]}" -ge "$#" ] || fail "found ${#binaries[@]} binaries in $*"

for binary in "${binaries[@]}"; do
    name=$(basename "$binary")
    machine=$(readelf -h "$binary" | awk -F: '/Machine:/ { gsub(/^ +/, "", $2); print $2 }')
    [ "$machine" = AArch64 ] || fail "$name is built for '$machine'"
    if readelf -d "$binary" | grep -q 'NEEDED.*libmvec'; then
        fail "$name needs glibc's vector maths library"
    fi
    x86Symbols=$(readelf -W --syms --dyn-syms "$binary" | awk '{ print $8 }' | grep -E '^_ZGV[bcde][NM][0-9]+v+_|\.avx|\.resolver$' | sort -u | head -n 5)
    [ -z "$x86Symbols" ] || fail "$name holds x86-64 maths or dispatch: $x86Symbols"
done
echo "PASS: ${#binaries[@]} binaries, all AArch64, without x86-64 maths or dispatch"
