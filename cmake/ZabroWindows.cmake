# What differs on Windows, cross-built with MinGW-w64 (cmake/MinGWToolchain.cmake):
# VST3 and the Standalone only, static libpng, libjpeg and zlib from the
# prefix scripts/build-windows-deps.sh fills, the Standalone's Windows audio
# back-ends, and binaries that need no DLL beyond Windows' own.

set(ZABRO_FORMATS VST3 Standalone)
set(ZABRO_MULTI_FORMATS VST3)

# Everything is linked statically: the C and C++ runtimes and the threads
# library come with the binary, not as MinGW DLLs beside it.
add_link_options(-static)

find_path(ZABRO_PNG_INCLUDE_DIR png.h REQUIRED)
find_library(ZABRO_PNG_LIBRARY NAMES libpng16.a REQUIRED)
find_library(ZABRO_JPEG_LIBRARY NAMES libjpeg.a REQUIRED)
find_library(ZABRO_ZLIB_LIBRARY NAMES libz.a REQUIRED)

# zabro_platform_libraries: what every program and plug-in built with JUCE
# links besides the JUCE modules.
add_library(zabro_platform_libraries INTERFACE)
target_include_directories(zabro_platform_libraries INTERFACE "${ZABRO_PNG_INCLUDE_DIR}")
target_link_libraries(zabro_platform_libraries INTERFACE
    "${ZABRO_PNG_LIBRARY}" "${ZABRO_JPEG_LIBRARY}" "${ZABRO_ZLIB_LIBRARY}")

# The engine's vector maths: our own kernels (Windows has no vector maths
# library), with a copy compiled for AVX2.
set(ZABRO_PLATFORM_SOURCES Source/dsp/PortableVectorMathsAvx2.cpp)
set(ZABRO_MATHS_LIBRARIES)

# The example pattern files, installed with the app, relative to its folder.
set(ZABRO_EXAMPLE_PATTERNS_DIR "patterns")

# WASAPI and DirectSound; JUCE's ASIO support needs Steinberg's ASIO SDK.
set(ZABRO_AUDIO_BACKENDS JUCE_WASAPI=1 JUCE_DIRECTSOUND=1 JUCE_ASIO=0)

include("${CMAKE_CURRENT_LIST_DIR}/FrameworkCopy.cmake")

# zabro_fix_win32_display_enumeration(<target>)
# <target>, which compiles juce_gui_basics, lists the display adapters only
# through a DXGI factory it has.
function(zabro_fix_win32_display_enumeration target)
    zabro_fix_framework_file(${target} win32-display-adapters-without-factory IN_MODULE_UNIT)
endfunction()

# zabro_fix_framework_wrappers(<plug-in target>)
# The diffs in cmake/juce-fixes correct the VST3 wrapper in its target, and
# the window code where it is compiled: in the shared code of a plug-in that
# links the framework's modules itself.
function(zabro_fix_framework_wrappers target)
    zabro_fix_framework_file(${target}_VST3 vst3-common-host-blocks-sysex-speakers HEADER)
    zabro_fix_framework_file(${target}_VST3 vst3-wrapper-host-input-and-teardown
        INSTEAD_OF juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp)

    get_target_property(libraries ${target} LINK_LIBRARIES)
    if("juce::juce_gui_basics" IN_LIST libraries)
        zabro_fix_win32_display_enumeration(${target})
    endif()
endfunction()
