#!/usr/bin/env bash
# Builds the static Windows libraries that Debian ships no MinGW build of
# (libpng, libjpeg, GoogleTest and Google Benchmark), from Debian's source
# packages, into build/windows-deps/prefix. zlib comes from Debian's
# libz-mingw-w64-dev. Done once: an existing prefix is reused.
set -euo pipefail
cd "$(dirname "$0")/.."

root="$PWD/build/windows-deps"
prefix="$root/prefix"
stamp="$prefix/.complete"
toolchain="$PWD/cmake/MinGWToolchain.cmake"

if [ -f "$stamp" ]; then
    echo "Windows libraries: reusing $prefix"
    exit 0
fi

rm -rf "$root"
mkdir -p "$root/sources" "$prefix"

# Debian's source packages (with Debian's patches), through an apt setup of our own: the machine's
# package sources stay as they are.
apt_dir="$root/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    > "$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
             -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" -qq update
(cd "$root/sources" && apt-get "${apt_options[@]}" -qq source --download-only libpng1.6 libjpeg-turbo benchmark)

unpack() { # <source package> <folder>
    dpkg-source --no-check -x "$(ls "$root/sources/$1"_*.dsc | head -n 1)" "$root/sources/$2" > /dev/null
}
unpack libpng1.6 libpng
unpack libjpeg-turbo libjpeg
unpack benchmark benchmark

build() { # <source folder> <name> <cmake options>...
    local source="$1" name="$2"; shift 2
    local tree="$root/build/$name"
    cmake -S "$source" -B "$tree" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" > "$root/$name-configure.log"
    cmake --build "$tree" -j 2 > "$root/$name-build.log"
    cmake --install "$tree" > /dev/null
}

# zlib is linked statically: only libz.a is offered to the searches.
build "$root/sources/libpng" libpng -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include

build "$root/sources/libjpeg" libjpeg -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# JUCE reads libjpeg's internals (JPEG_INTERNALS), and needs the Windows
# "boolean" type even after <windows.h> was read.
cp "$root/sources/libjpeg/jpegint.h" "$prefix/include/"
sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1|' "$prefix/include/jconfig.h"

build /usr/src/googletest googletest -DBUILD_GMOCK=OFF
build "$root/sources/benchmark" benchmark -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_INSTALL_DOCS=OFF -DGIT_VERSION=0.0.0

touch "$stamp"
echo "Windows libraries built into $prefix"
