include("${CMAKE_CURRENT_LIST_DIR}/FrameworkCopy.cmake")

# zabro_fix_win32_display_enumeration(<target>)
#
# JUCE 7.0.5's window code for Windows lists the display adapters through a
# DXGI factory without checking that CreateDXGIFactory made one. Where it
# does not (Wine, now and then, on a display without a GPU), the program
# crashes as its first window opens or when the displays change. <target>,
# which compiles juce_gui_basics, is compiled with a copy of that module's unit
# whose window code lists no adapters when there is no factory: vertical
# blank callbacks then come from the framework's timer instead.
#
# The copy of the unit sits in a folder of its own beside the corrected
# native/juce_win32_Windowing.cpp, so that its own include of that file finds
# the correction and every other include the module's folder. The framework's
# unit is switched off (HEADER_FILE_ONLY) in the directory that defines
# <target>. A JUCE whose window code differs from 7.0.5's is used as it is,
# with a warning.
function(zabro_fix_win32_display_enumeration target)
    set(moduleDir "${JUCE_MODULES_DIR}/juce_gui_basics")
    set(windowing "${moduleDir}/native/juce_win32_Windowing.cpp")
    set(overrideDir "${CMAKE_CURRENT_BINARY_DIR}/juce-overrides/${target}/juce_gui_basics")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${windowing}")

    file(READ "${windowing}" text)
    set(unmatched "")
    _zabro_replace_once(text unmatched
        "        while (factory->EnumAdapters (i, adapter.resetAndGetPointerAddress()) != DXGI_ERROR_NOT_FOUND)\n"
        "        while (factory != nullptr && factory->EnumAdapters (i, adapter.resetAndGetPointerAddress()) != DXGI_ERROR_NOT_FOUND)\n")
    if(NOT unmatched STREQUAL "")
        message(WARNING "${target}: JUCE's Windows window code is used unchanged: ${windowing} differs from 7.0.5 (${unmatched})")
        return()
    endif()
    zabro_write_if_changed("${overrideDir}/native/juce_win32_Windowing.cpp" "${text}")

    _zabro_compile_gui_basics_unit_copy(${target} "${overrideDir}")
    message(STATUS "${target}: JUCE 7.0.5's Windows window code compiled with its display adapters listed only through a factory it has")
endfunction()
