#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The host's transport at the start of a block, as the sequencer follows it:
// whether it plays, where (in quarter notes since the song's start) and at
// what tempo. A position or tempo the host does not give, or gives as a value
// no song has (not finite, a tempo of 0 or less, a position beyond any song),
// counts as not given.
struct HostTransport
{
    static constexpr double maximumQuarters = 1.0e9;

    bool playing = false;
    bool hasPosition = false;
    double quarters = 0.0;
    double beatsPerMinute = 0.0;    // 0: none given

    static HostTransport from (juce::AudioPlayHead* playHead) noexcept;
};
