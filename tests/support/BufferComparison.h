#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

// Comparing rendered audio sample for sample, for tests that hold whole renders.
namespace comparison
{
    // `count` channels of the buffer from channel `first` on.
    inline juce::AudioBuffer<float> channels (const juce::AudioBuffer<float>& buffer, int first, int count)
    {
        juce::AudioBuffer<float> result (count, buffer.getNumSamples());
        for (int channel = 0; channel < count; ++channel)
            result.copyFrom (channel, 0, buffer, first + channel, 0, buffer.getNumSamples());
        return result;
    }

    // Whether two renders hold the same samples; says where they first differ.
    inline ::testing::AssertionResult identical (const juce::AudioBuffer<float>& heard, const juce::AudioBuffer<float>& expected)
    {
        if (heard.getNumChannels() != expected.getNumChannels() || heard.getNumSamples() != expected.getNumSamples())
            return ::testing::AssertionFailure() << heard.getNumChannels() << " channels of " << heard.getNumSamples() << " samples, expected "
                                                 << expected.getNumChannels() << " of " << expected.getNumSamples();

        for (int i = 0; i < expected.getNumSamples(); ++i)
            for (int channel = 0; channel < expected.getNumChannels(); ++channel)
                if (heard.getSample (channel, i) != expected.getSample (channel, i))
                    return ::testing::AssertionFailure() << "channel " << channel << ", sample " << i << ": " << heard.getSample (channel, i)
                                                         << " instead of " << expected.getSample (channel, i);

        return ::testing::AssertionSuccess();
    }
}
