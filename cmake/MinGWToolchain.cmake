# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (gcc, posix
# threads). Libraries are looked for in the MinGW sysroot and in the prefix
# that scripts/build-windows-deps.sh fills with the static libraries Debian
# does not ship for Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

get_filename_component(ZABRO_WINDOWS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${ZABRO_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Debian's JUCE is a build-machine package (its juceaide runs here); the MinGW
# sysroot has no multiarch folder, so its CMake package is named directly.
file(GLOB ZABRO_JUCE_PACKAGE_DIRS /usr/lib/x86_64-linux-gnu/cmake/JUCE-*)
list(GET ZABRO_JUCE_PACKAGE_DIRS 0 JUCE_DIR)

# Programs built here run under Wine (tests, test discovery, benchmarks).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
