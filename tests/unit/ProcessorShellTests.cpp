/*
 * Checks the fixed traits of ZabroProcessor: name, tail, MIDI and editor flags, default bus and
 * accepted output layouts. Each test builds its own processor, so no state passes between them,
 * and outputLayout turns one channel set into the layout that the last test asks about.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    juce::AudioProcessor::BusesLayout outputLayout (const juce::AudioChannelSet& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        // A disabled set gives a layout with no output bus at all, not a bus without channels.
        if (! output.isDisabled())
            layout.outputBuses.add (output);
        return layout;
    }
}

TEST (ProcessorShell, Identity)
{
    ZabroProcessor processor;
    EXPECT_EQ (processor.getName(), "OSK ZABRO");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 2.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST (ProcessorShell, BusesAreOneStereoOutputAndNoInput)
{
    ZabroProcessor processor;
    EXPECT_EQ (processor.getBusCount (true), 0);
    // Stops the test on a wrong count, because the lines below dereference bus 0.
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
}

TEST (ProcessorShell, AcceptsOnlyMonoOrStereoOutput)
{
    ZabroProcessor processor;
    const std::pair<juce::AudioChannelSet, bool> cases[] {
        { juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::disabled(), false },
        { juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::create5point1(), false },
    };

    for (const auto& [output, accepted] : cases)
    {
        EXPECT_EQ (processor.checkBusesLayoutSupported (outputLayout (output)), accepted) << output.getDescription();

        auto withInput = outputLayout (output);
        // Calls isBusesLayoutSupported directly from here on, since checkBusesLayoutSupported
        // first compares bus counts and would turn down the extra input bus before the processor's
        // own rule ran.
        withInput.inputBuses.add (juce::AudioChannelSet::create5point1());
        EXPECT_EQ (processor.isBusesLayoutSupported (withInput), accepted) << "with an input bus: " << output.getDescription();
    }

    EXPECT_FALSE (processor.checkBusesLayoutSupported ({}));
}
