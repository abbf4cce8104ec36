# Cross-compiling for 64-bit ARM Linux (aarch64) with Debian's cross toolchain
# (crossbuild-essential-arm64) and the arm64 multiarch development packages
# beside the build machine's own (scripts/install-deps.sh arm64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The arm64 libraries and headers are Debian's multiarch ones under /usr, the
# C library's under /usr/aarch64-linux-gnu; programs are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the arm64 packages")

# Debian's JUCE is a build-machine package: its CMake package and juceaide
# are the x86-64 ones, and juceaide runs here.
file(GLOB ZABRO_JUCE_PACKAGE_DIRS /usr/lib/x86_64-linux-gnu/cmake/JUCE-*)
list(GET ZABRO_JUCE_PACKAGE_DIRS 0 JUCE_DIR)

# Programs built here run under user-mode emulation (the LV2 manifest helper,
# the manual pages' tables, tests, test discovery), with the arm64 libraries
# Debian's multiarch packages put under / (libc6:arm64 and the others). The
# cross toolchain's older C library under /usr/aarch64-linux-gnu leaves a
# forked child spinning under qemu 7.2, and the framework forks
# (/usr/bin/gsettings, for the desktop's scale and theme).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /)
