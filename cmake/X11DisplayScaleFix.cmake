include("${CMAKE_CURRENT_LIST_DIR}/FrameworkCopy.cmake")

# zabro_fix_x11_display_scale(<target>)
#
# JUCE 7.0.5's X11 code asks the desktop for its scale (the XSETTINGS window
# scaling factor that GNOME and other desktops announce, Ubuntu's per-display
# setting, the screen's DPI) only when the root window carries a window
# manager's _NET_WORKAREA, a property it then never reads. On a display
# without one (a bare X server, some tiling window managers) every display
# has the scale 1, and the app's window is drawn at 100 % whatever the desktop
# announces. <target>, which compiles juce_gui_basics, is compiled with a
# copy of that module's unit whose X11 code takes the scale whether or not
# the property is there. Plug-ins are not concerned: the framework gives a
# plug-in's displays the scale 1 and takes the host's scale instead.
#
# The copy of the unit sits in a folder of its own beside the corrected
# native/x11/juce_linux_XWindowSystem.cpp, so that its include of that file
# finds the correction and every other include the module's folder. The
# framework's unit is switched off (HEADER_FILE_ONLY) in the directory that
# defines <target>. A JUCE whose X11 code differs from 7.0.5's is used as it
# is, with a warning.
function(zabro_fix_x11_display_scale target)
    set(moduleDir "${JUCE_MODULES_DIR}/juce_gui_basics")
    set(windowSystem "${moduleDir}/native/x11/juce_linux_XWindowSystem.cpp")
    set(overrideDir "${CMAKE_CURRENT_BINARY_DIR}/juce-overrides/${target}/juce_gui_basics")

    _zabro_read_framework_source("${windowSystem}" text)
    set(unmatched "")
    _zabro_replace_once(text unmatched
        "    if (workAreaHints != None)\n    {\n        int major_opcode, first_event, first_error;\n"
        "    {\n        int major_opcode, first_event, first_error;\n")
    _zabro_replace_once(text unmatched
        "                auto rootWindow = X11Symbols::getInstance()->xRootWindow (display, i);\n                XWindowSystemUtilities::GetXProperty prop (display, rootWindow, workAreaHints, 0, 4, false, XA_CARDINAL);\n\n                if (! hasWorkAreaData (prop))\n                    continue;\n"
        "                auto rootWindow = X11Symbols::getInstance()->xRootWindow (display, i);\n")
    # That path then reads each display's refresh rate from its mode, whose
    # timings a virtual X server leaves at 0: no rate is better than a division
    # by zero.
    _zabro_replace_once(text unmatched
        "                                                    return (double) it->dotClock / ((double) it->hTotal * (double) it->vTotal);\n"
        "                                                    if (it->hTotal > 0 && it->vTotal > 0)\n                                                        return (double) it->dotClock / ((double) it->hTotal * (double) it->vTotal);\n")
    if(NOT unmatched STREQUAL "")
        message(WARNING "${target}: JUCE's X11 display code is used unchanged: ${windowSystem} differs from 7.0.5 (${unmatched})")
        return()
    endif()
    zabro_write_if_changed("${overrideDir}/native/x11/juce_linux_XWindowSystem.cpp" "${text}")

    _zabro_compile_gui_basics_unit_copy(${target} "${overrideDir}")
    message(STATUS "${target}: JUCE 7.0.5's X11 display code compiled to take the desktop's scale without a window manager's work area")
endfunction()
