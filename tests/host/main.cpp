#include "XDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The host's message thread is the main thread. X is set up for threads and
// given an error handler before anything opens a display: without a window
// manager, an X error would otherwise reach Xlib's default handler, which exits.
int main (int argc, char** argv)
{
    prepareXForHosting();
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
