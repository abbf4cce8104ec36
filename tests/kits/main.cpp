#include "HostPlatform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Windows open on a display without a window manager: the window system is
// prepared first, so the errors that gives are counted instead of ending the
// process.
int main (int argc, char** argv)
{
    keepUserSettingsApart();
    prepareDisplayForHosting();

    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
