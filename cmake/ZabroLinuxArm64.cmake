# What differs on 64-bit ARM Linux (cross-built with cmake/Arm64LinuxToolchain.cmake):
# everything of cmake/ZabroLinux.cmake but the engine's vector maths, and the
# Debian package's architecture.
include("${CMAKE_CURRENT_LIST_DIR}/ZabroLinux.cmake")

# Debian's glibc has no vector maths library for ARM: the engine runs our own
# portable kernels (Source/dsp/VectorMaths.h), which the compiler turns into
# Advanced SIMD code, two doubles a vector. Every 64-bit ARM processor has
# Advanced SIMD, so nothing is chosen at run time.
set(ZABRO_PLATFORM_SOURCES)
set(ZABRO_MATHS_LIBRARIES)

# GCC fuses a multiplication and an addition into one instruction where it
# can on ARM (one rounding instead of two), which x86-64 without FMA never
# does; the filters' recursions carry such a difference on for ever. Every
# operation rounded on its own, the ARM build computes what the x86-64 build
# does, bar the maths library's last places.
add_compile_options(-ffp-contract=off)

set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)

# zabro_child_program_path(<program target> <variable>)
# What a test that starts a built program as a child process starts: a script
# that runs the program under the emulator, since a program under user-mode
# emulation hands the programs it starts to the build machine's kernel.
function(zabro_child_program_path target variable)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    set(script "${CMAKE_BINARY_DIR}/emulated/${target}")
    get_property(written GLOBAL PROPERTY ZABRO_EMULATED_${target})
    if(NOT written)
        file(GENERATE OUTPUT "${script}"
            CONTENT "#!/bin/sh\nexec ${emulator} \"$<TARGET_FILE:${target}>\" \"$@\"\n"
            FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        set_property(GLOBAL PROPERTY ZABRO_EMULATED_${target} TRUE)
    endif()
    set(${variable} "${script}" PARENT_SCOPE)
endfunction()
