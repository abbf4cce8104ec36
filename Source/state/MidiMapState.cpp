/*
 * Turns the list of MIDI bindings into a tree and back, with one child for each binding. Reading
 * is strict: readMap checks one child completely, and a single refusal discards the whole list, so
 * a caller never gets part of a mapping.
 */
#include "state/MidiMapState.h"

#include "midi/MidiTargets.h"
#include "state/TreeNumbers.h"

namespace
{
    const juce::Identifier ccProperty { "cc" };
    const juce::Identifier channelProperty { "channel" };
    const juce::Identifier targetProperty { "target" };
    constexpr int numProperties = 3;

    std::optional<MidiBinding> readMap (const juce::ValueTree& map)
    {
        // Exactly three properties, together with the three checks below, leave no place for an
        // unknown one.
        if (! map.hasType (MidiMapState::mapType) || map.getNumChildren() != 0 || map.getNumProperties() != numProperties)
            return std::nullopt;

        const auto cc = TreeNumbers::wholeNumber (map[ccProperty], 0, MidiBinding::numControllers - 1);
        const auto channel = TreeNumbers::wholeNumber (map[channelProperty], MidiBinding::anyChannel, MidiBinding::numChannels);
        const auto& targetValue = map[targetProperty];
        const auto target = targetValue.isString() ? MidiTargets::fromName (targetValue.toString()) : std::nullopt;
        if (! cc || ! channel || ! target)
            return std::nullopt;

        return MidiBinding { *cc, *channel, *target };
    }
}

juce::ValueTree MidiMapState::write (const MidiBindings::List& bindings)
{
    // An invalid tree has no type, so read would refuse it; a valid child without MAPs reads as an
    // empty list.
    if (bindings.empty())
        return {};

    juce::ValueTree child (type);
    for (const auto& binding : bindings)
    {
        juce::ValueTree map (mapType);
        map.setProperty (ccProperty, binding.cc, nullptr);
        map.setProperty (channelProperty, binding.channel, nullptr);
        map.setProperty (targetProperty, MidiTargets::name (binding.target), nullptr);
        child.appendChild (map, nullptr);
    }
    return child;
}

std::optional<MidiBindings::List> MidiMapState::read (const juce::ValueTree& child)
{
    if (! child.hasType (type) || child.getNumProperties() != 0)
        return std::nullopt;

    // The order of the children is kept, since the last of two overlapping bindings holds.
    MidiBindings::List bindings;
    for (const auto& map : child)
    {
        const auto binding = readMap (map);
        if (! binding)
            return std::nullopt;
        bindings.push_back (*binding);
    }
    return bindings;
}
