#!/usr/bin/env bash
# Counts the instructions one second of the busy groove (every voice struck
# again every 300 ms, the voices spread evenly over that time, as in
# bench/ZabroBench.cpp) costs zabro-render at 48 kHz / 512, stereo, 32-bit
# float WAV: on 64-bit ARM under qemu with its instruction-counting plug-in
# (libinsn, built from Debian's qemu source package: Debian ships qemu's
# plug-in API but not the plug-ins), and on x86-64 under valgrind's callgrind.
# Each count is the difference between an 11 s and a 1 s render, divided by
# 10, so start-up and the tail are left out. Needs build/release and
# build/arm64 built (scripts/test.sh, scripts/build-arm64.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

work="$PWD/build/instruction-counts"
mkdir -p "$work"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    qemu-user valgrind libglib2.0-dev python3 dpkg-dev xz-utils > /dev/null

plugin="$work/libinsn.so"
if [ ! -f "$plugin" ]; then
    # Debian's source package, through an apt setup of our own.
    apt_dir="$work/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
        > "$apt_dir/sources.list"
    apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
                 -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
    apt-get "${apt_options[@]}" -qq update
    (cd "$work" && apt-get "${apt_options[@]}" -qq source --download-only qemu)
    tarball=$(ls "$work"/qemu_*.orig.tar.xz | head -n 1)
    tar -xJf "$tarball" -C "$work" --wildcards '*/tests/plugin/insn.c' '*/include/qemu/qemu-plugin.h'
    source=$(dirname "$(dirname "$(ls "$work"/*/tests/plugin/insn.c)")")
    gcc -shared -fPIC -O2 $(pkg-config --cflags glib-2.0) -I"$source/../include/qemu" \
        "$source/plugin/insn.c" -o "$plugin" $(pkg-config --libs glib-2.0)
fi

# The busy groove as a MIDI file: 24000 ticks a quarter at 120 BPM, a tick a sample at 48 kHz.
groove="$work/busy-groove.mid"
python3 - "$groove" <<'PYTHON'
import struct, sys
period, keys = 14400, [36, 38, 39, 42, 46, 45, 37]
strikes = sorted((voice * period // 7 + k * period, key) for voice, key in enumerate(keys) for k in range(100))
def vlq(n):
    out = [n & 0x7f]
    while n > 0x7f:
        n >>= 7
        out.append((n & 0x7f) | 0x80)
    return bytes(reversed(out))
track, last = bytearray(b"\x00\xff\x51\x03" + (500000).to_bytes(3, "big")), 0
for tick, key in strikes:
    track += vlq(tick - last) + bytes([0x99, key, 100])
    last = tick
track += b"\x00\xff\x2f\x00"
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 24000) + b"MTrk" + struct.pack(">I", len(track)) + track)
PYTHON

render() { # <length in seconds> <zabro-render and what runs it>...
    local length=$1; shift
    "$@" "$groove" --format float --length "$length" -o "$work/render.wav"
}
armCount() {
    render "$1" qemu-aarch64 -L / -plugin "$plugin,inline=on" -d plugin -D "$work/insn.log" build/arm64/tools/render/zabro-render
    awk '/insns:/ { print $2 }' "$work/insn.log"
}
x86Count() {
    render "$1" valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" build/release/tools/render/zabro-render 2> "$work/callgrind.log"
    awk '/Collected :/ { print $4 }' "$work/callgrind.log"
}

arm=$(( ($(armCount 11) - $(armCount 1)) / 10 ))
x86=$(( ($(x86Count 11) - $(x86Count 1)) / 10 ))
echo "one second of the busy groove: $arm instructions on 64-bit ARM, $x86 on x86-64"
awk -v a="$arm" -v x="$x86" 'BEGIN { printf "ARM / x86-64: %.2f\n", a / x }'
