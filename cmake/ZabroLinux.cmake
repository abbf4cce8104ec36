# What differs on Linux: the plug-in formats, the system libraries JUCE uses,
# the Standalone's audio back-ends, glibc's vector maths, and the framework
# fixes for the VST3 and LV2 wrappers.

set(ZABRO_FORMATS VST3 LV2 Standalone)
set(ZABRO_MULTI_FORMATS VST3 LV2)

# Debian's JUCE uses the system's image and compression libraries.
pkg_check_modules(ZabroSystemLibs REQUIRED IMPORTED_TARGET libpng libjpeg zlib)

# zabro_platform_libraries: what every program and plug-in built with JUCE
# links besides the JUCE modules.
add_library(zabro_platform_libraries INTERFACE)
target_link_libraries(zabro_platform_libraries INTERFACE PkgConfig::ZabroSystemLibs ${CMAKE_DL_LIBS})

# The engine's vector maths come from glibc's vector maths library (libmvec),
# linked by the plug-in's code alone: in a host test program it also makes
# LeakSanitizer's exit-time check crash.
set(ZABRO_PLATFORM_SOURCES)
set(ZABRO_MATHS_LIBRARIES mvec)

# The example pattern files, installed with the app, relative to its folder.
set(ZABRO_EXAMPLE_PATTERNS_DIR "../share/osk-zabro/patterns")

# The Standalone plays through JACK (or PipeWire's JACK) or ALSA; JUCE loads
# the JACK library at run time.
set(ZABRO_AUDIO_BACKENDS JUCE_JACK=1 JUCE_ALSA=1)

include("${CMAKE_CURRENT_LIST_DIR}/FrameworkCopy.cmake")

# zabro_fix_framework_wrappers(<plug-in target>)
# The diffs in cmake/juce-fixes correct the wrappers in each format's target,
# and the display code where it is compiled: in the shared code of a plug-in
# that links the framework's modules itself.
function(zabro_fix_framework_wrappers target)
    zabro_fix_framework_file(${target}_VST3 vst3-common-host-blocks-sysex-speakers HEADER)
    zabro_fix_framework_file(${target}_VST3 vst3-wrapper-host-input-and-teardown
        INSTEAD_OF juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp)
    zabro_fix_framework_file(${target}_LV2 lv2-wrapper-value-reports-and-host-input
        INSTEAD_OF juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp)
    zabro_fix_framework_file(${target}_LV2 lv2-atom-parser-missing-and-out-of-range-atoms HEADER)

    get_target_property(libraries ${target} LINK_LIBRARIES)
    if("juce::juce_gui_basics" IN_LIST libraries)
        zabro_fix_framework_file(${target} x11-display-scale-without-work-area IN_MODULE_UNIT)
    endif()
endfunction()

# zabro_child_program_path(<program target> <variable>)
# What a test that starts a built program as a child process starts: here the
# program itself.
function(zabro_child_program_path target variable)
    set(${variable} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
endfunction()
