#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The controls a MIDI control change can be bound to, numbered: the 23
// parameters in the layout's order, then FILL, then the seven rows' mutes.
// Each has the name a saved binding gives it: the parameter's ID, "fill", or
// "mute." and the voice's ID stem ("mute.kick" ... "mute.rim").
namespace MidiTargets
{
    inline constexpr int numParameters = 23;
    inline constexpr int fill = numParameters;
    inline constexpr int firstMute = fill + 1;
    inline constexpr int count = firstMute + 7;

    constexpr bool isParameter (int target) noexcept { return target >= 0 && target < numParameters; }
    constexpr int mute (int voice) noexcept { return firstMute + voice; }
    constexpr bool isMute (int target) noexcept { return target >= firstMute && target < count; }

    juce::String name (int target);
    std::optional<int> fromName (const juce::String& name);
}
