#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The framework is initialised once for the whole run, without a window: the
// processors the tests make need its message manager.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
