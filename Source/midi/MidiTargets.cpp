/*
 * Turns target numbers into saved names and back; fromName searches the output of name, so the two
 * directions cannot disagree.
 */
#include "midi/MidiTargets.h"

#include "Params.h"
#include "dsp/Drum.h"

// A parameter or voice added without renumbering the targets stops the build here.
static_assert (MidiTargets::numParameters == Params::numParameters);
static_assert (MidiTargets::count - MidiTargets::firstMute == Drum::numVoices);

juce::String MidiTargets::name (int target)
{
    if (isParameter (target))
        return Params::ids()[target];
    if (target == fill)
        return "fill";
    if (isMute (target))
        return juce::String ("mute.") + Drum::idStem[target - firstMute];
    return {};
}

std::optional<int> MidiTargets::fromName (const juce::String& text)
{
    for (int target = 0; target < count; ++target)
        if (name (target) == text)
            return target;
    return std::nullopt;
}
