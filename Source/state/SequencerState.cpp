/*
 * Saves the drum machine as one tree child and restores it whole or not at all. restore first
 * reads the properties into optionals, where empty means damage, and applies them only when none
 * is empty; otherwise the machine is reset. write and restore share the property names and must
 * agree on which properties may be absent.
 */
#include "state/SequencerState.h"

#include "state/PatternFile.h"
#include "state/TreeNumbers.h"

#include <optional>

namespace
{
    const juce::Identifier patternsProperty { "patterns" };
    const juce::Identifier patternProperty { "pattern" };
    const juce::Identifier playWithHostProperty { "playWithHost" };
    const juce::Identifier panelOpenProperty { "panelOpen" };
    const juce::Identifier mutesProperty { "mutes" };
    const juce::Identifier solosProperty { "solos" };
    const juce::Identifier fillProperty { "fill" };
    const juce::Identifier songProperty { "song" };

    // A property written only while it is set: 0 when it is absent.
    std::optional<int> wholeNumberOr0 (const juce::ValueTree& child, const juce::Identifier& property, int maximum)
    {
        // Absent gives 0, which is a good value; a property that is present but bad gives an empty
        // optional, which restore treats as damage.
        return child.hasProperty (property) ? TreeNumbers::wholeNumber (child[property], 0, maximum) : 0;
    }

    void setUnlessZero (juce::ValueTree& child, const juce::Identifier& property, int value)
    {
        if (value != 0)
            child.setProperty (property, value, nullptr);
    }
}

juce::ValueTree SequencerState::write (const DrumMachine& machine)
{
    // restore answers an invalid tree with a reset, so a fresh machine comes back fresh.
    if (machine.isFresh())
        return {};

    juce::ValueTree child (type);
    // These four are written even when 0, because restore reads them without a default for
    // absence.
    child.setProperty (patternsProperty, PatternFile::toText (machine.snapshot()), nullptr);
    child.setProperty (patternProperty, machine.sequencer().selectedPattern(), nullptr);
    child.setProperty (playWithHostProperty, machine.playsWithHost() ? 1 : 0, nullptr);
    child.setProperty (panelOpenProperty, machine.isPanelOpen() ? 1 : 0, nullptr);
    setUnlessZero (child, mutesProperty, machine.live().mutes());
    setUnlessZero (child, solosProperty, machine.live().solos());
    setUnlessZero (child, fillProperty, machine.live().isFillLatched() ? 1 : 0);
    // A 1 without song entries would make restore reject the whole child, patterns included.
    setUnlessZero (child, songProperty, machine.sequencer().isSongOn() && ! machine.patterns().song().isEmpty() ? 1 : 0);
    return child;
}

bool SequencerState::restore (const juce::ValueTree& child, DrumMachine& machine)
{
    // No child is the normal state of an untouched instance, so this reset counts as success,
    // unlike the one for damage below.
    if (! child.isValid())
    {
        machine.reset();
        return true;
    }

    const auto& patternsText = child[patternsProperty];
    const auto patterns = patternsText.isString() ? PatternFile::fromText (patternsText.toString()) : PatternFile::ReadResult {};
    const auto pattern = TreeNumbers::wholeNumber (child[patternProperty], 0, PatternBank::numPatterns - 1);
    const auto playWithHost = TreeNumbers::wholeNumber (child[playWithHostProperty], 0, 1);
    const auto panelOpen = TreeNumbers::wholeNumber (child[panelOpenProperty], 0, 1);
    const auto mutes = wholeNumberOr0 (child, mutesProperty, LiveControls::allRows);
    const auto solos = wholeNumberOr0 (child, solosProperty, LiveControls::allRows);
    const auto fill = wholeNumberOr0 (child, fillProperty, 1);
    const auto song = wholeNumberOr0 (child, songProperty, 1);
    // Tests patterns.set before looking into it, as the patterns may have failed to read. An empty
    // song optional does not equal 1 and is caught by its own test below.
    const bool songWithoutEntries = song == 1 && patterns.set && patterns.set->song.empty();

    // Each ! on an optional asks whether it is empty, not whether its value is 0: pattern 0 or a
    // fill of 0 passes.
    if (! patterns.set || ! pattern || ! playWithHost || ! panelOpen || ! mutes || ! solos || ! fill || ! song || songWithoutEntries)
    {
        machine.reset();
        return false;
    }

    // From here on the values are known to be present and in range. Playback stops before the
    // patterns are replaced, and since no playing flag is saved, nothing here starts it again.
    machine.sequencer().setPlaying (false);
    machine.load (*patterns.set);
    machine.sequencer().selectPattern (*pattern);
    machine.setPlayWithHost (*playWithHost == 1);
    machine.setPanelOpen (*panelOpen == 1);
    machine.live().setMutes (*mutes);
    machine.live().setSolos (*solos);
    machine.live().setFillLatched (*fill == 1);
    // Switched after load, when the song it refers to has been handed over.
    machine.sequencer().setSongOn (*song == 1);
    return true;
}
