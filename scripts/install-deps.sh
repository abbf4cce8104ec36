#!/usr/bin/env bash
# Installs the Debian 12 packages a task needs; installs only what is missing
# and needs root (or sudo).
#   install-deps.sh build     building the plug-ins, the app and zabro-render
#   install-deps.sh package   that, and making and checking the Debian package
#   install-deps.sh windows   cross-building the Windows release, testing it
#                             under Wine and making its installer
#   install-deps.sh fuzz      building and running the fuzz targets with clang's
#                             libFuzzer (scripts/fuzz.sh), and the tests they build with
#   install-deps.sh arm64     cross-building, packaging and testing the 64-bit ARM
#                             release: Debian's cross compiler, the arm64 libraries
#                             (adding dpkg's arm64 architecture) and qemu's user-mode
#                             emulator
#   install-deps.sh [test]    all of the above but fuzz, and building and running every test
#   install-deps.sh desktop   what a desktop brings that the tests must live with
#                             (CI installs it): more fonts, among them one the
#                             framework prefers to DejaVu Sans, and ALSA's
#                             plug-ins, which give ALSA a default device
set -euo pipefail

build_packages=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source
    libasound2-dev libjack-jackd2-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev fontconfig fonts-dejavu-core
    libpng-dev libjpeg-dev zlib1g-dev
)
# CPack's dependency search (dpkg-shlibdeps, file), the PNG icon, and lintian,
# which checks the package.
package_packages=(dpkg-dev file librsvg2-bin lintian)
test_packages=(
    git
    libgtest-dev libbenchmark-dev
    xvfb xauth
    lilv-utils liblilv-dev lv2-dev xdotool xsettingsd x11-utils jackd2
    desktop-file-utils appstream
    man-db groff-base strace
)

# clang with its sanitizer and libFuzzer runtimes.
fuzz_packages=(clang libclang-rt-14-dev)

# MinGW-w64 (posix threads), Debian's source packages of the libraries it has
# no Windows build of (dpkg-source), Wine, NSIS, and the installer's icon.
windows_packages=(
    cmake ninja-build ccache juce-modules-source dpkg-dev googletest
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
    wine wine64 xvfb xauth xdotool unzip
    nsis librsvg2-bin icoutils zip
)

desktop_packages=(fonts-liberation fonts-noto-core libasound2-plugins)

# The cross compiler, the build's libraries and the tests' (GoogleTest, lilv)
# for arm64, the emulator that runs ARM programs here, and the package tools.
arm64_packages=(
    cmake ninja-build pkg-config ccache juce-modules-source
    crossbuild-essential-arm64 qemu-user-static libc6:arm64 libstdc++6:arm64
    libasound2-dev:arm64 libjack-jackd2-dev:arm64
    libx11-dev:arm64 libxext-dev:arm64 libxrandr-dev:arm64 libxinerama-dev:arm64 libxcursor-dev:arm64 libxcomposite-dev:arm64
    libfreetype-dev:arm64 libfontconfig1-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64 zlib1g-dev:arm64
    libgtest-dev:arm64 liblilv-dev:arm64 lv2-dev
    "${package_packages[@]}"
)

case "${1:-test}" in
    build) packages=("${build_packages[@]}") ;;
    package) packages=("${build_packages[@]}" "${package_packages[@]}") ;;
    windows) packages=("${windows_packages[@]}") ;;
    fuzz) packages=("${build_packages[@]}" "${test_packages[@]}" "${fuzz_packages[@]}") ;;
    arm64) packages=("${arm64_packages[@]}") ;;
    test) packages=("${build_packages[@]}" "${package_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}"
                    "${arm64_packages[@]}") ;;
    desktop) packages=("${desktop_packages[@]}") ;;
    *) echo "usage: $0 [build|package|windows|arm64|fuzz|test|desktop]" >&2; exit 2 ;;
esac

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# The arm64 packages install beside the build machine's once dpkg knows the architecture.
if printf '%s\n' "${packages[@]}" | grep -q ':arm64$' && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "All the packages needed are installed."
    exit 0
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
