#include "CrossPlatformReference.h"
#include "HostPlatform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstring>

// The host's message thread is the main thread. The plug-in reads the user's
// settings from a place of the process's own. The window system is prepared
// before anything opens a window: on X, without a window manager, an error
// would otherwise reach Xlib's default handler, which exits.
//
// `--write-reference FOLDER` runs no tests: it leaves this build's renderings
// and saved state in FOLDER for the other platform's build to compare with.
int main (int argc, char** argv)
{
    keepUserSettingsApart();
    prepareDisplayForHosting();

    if (argc == 3 && std::strcmp (argv[1], "--write-reference") == 0)
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        return crossPlatform::writeReference (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])) ? 0 : 1;
    }

    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
