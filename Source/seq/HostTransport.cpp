/*
 * Turns the play head's optional answers into plain values, keeping the defaults for whatever is
 * missing.
 */
#include "HostTransport.h"

#include <cmath>

HostTransport HostTransport::from (juce::AudioPlayHead* playHead) noexcept
{
    HostTransport transport;
    if (playHead == nullptr)
        return transport;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return transport;

    transport.playing = position->getIsPlaying();

    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
        transport.beatsPerMinute = *bpm;

    // A NaN fails this comparison and an infinity exceeds the limit, so neither needs a check of
    // its own.
    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::abs (*ppq) <= maximumQuarters)
    {
        transport.hasPosition = true;
        transport.quarters = *ppq;
    }

    return transport;
}
