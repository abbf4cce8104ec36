#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The host's message thread is the main thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
