#pragma once

#include <juce_core/juce_core.h>

// Whether the app can show its window. On Linux the window needs an X
// display, the one DISPLAY names; the framework would crash without one.
// Elsewhere the desktop is always there.
namespace DisplayCheck
{
    // Empty when the window can be shown, otherwise why not, in one line.
    juce::String findProblem();
}
