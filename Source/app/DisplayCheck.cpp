/*
 * Makes a trial connection before the window exists: on Linux, findProblem opens the X display
 * named by DISPLAY, closes it at once and turns a failure into a one-line reason; on other
 * platforms it reports no problem.
 */
#include "DisplayCheck.h"

#if JUCE_LINUX

namespace
{
    // libX11 is loaded at run time, as the framework loads it, so the app
    // links no X library of its own.
    bool canOpenXDisplay (const juce::String& name)
    {
        // Unloads the library when it goes out of scope, so the two function pointers taken from
        // it must not outlive this call.
        juce::DynamicLibrary x11;
        if (! x11.open ("libX11.so.6"))
            return false;

        using OpenDisplay = void* (*) (const char*);
        using CloseDisplay = int (*) (void*);
        const auto openDisplay = reinterpret_cast<OpenDisplay> (x11.getFunction ("XOpenDisplay"));
        const auto closeDisplay = reinterpret_cast<CloseDisplay> (x11.getFunction ("XCloseDisplay"));
        // A missing library or function gives the same message in findProblem as a display that
        // refuses the connection.
        if (openDisplay == nullptr || closeDisplay == nullptr)
            return false;

        auto* display = openDisplay (name.toRawUTF8());
        if (display == nullptr)
            return false;

        closeDisplay (display);
        return true;
    }
}

juce::String DisplayCheck::findProblem()
{
    const auto name = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    if (name.isEmpty())
        return "no X display: DISPLAY is not set, and the window needs one";

    if (! canOpenXDisplay (name))
        return "cannot open the X display '" + name + "' that DISPLAY names, and the window needs one";

    return {};
}

#else

juce::String DisplayCheck::findProblem()
{
    return {};
}

#endif
