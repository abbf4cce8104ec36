#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <cmath>

// Starts the framework for a fuzz target's inputs. It is never shut down
// again: at exit the framework's statics go before anything of ours could.
inline void startFrameworkForFuzzing()
{
    juce::initialiseJuce_GUI();
}

// Whether the first `length` samples of every channel are finite.
inline bool areSamplesFinite (const juce::AudioBuffer<float>& buffer, int length)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < length; ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}
