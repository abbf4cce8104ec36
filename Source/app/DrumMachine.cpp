/*
 * Moves the drum machine's state to and from the app's settings. Patterns, tempo and swing travel
 * together as one PatternSet in pattern file text, while clock sync and the selected pattern have
 * keys of their own.
 */
#include "DrumMachine.h"

#include "seq/PatternFile.h"

namespace
{
    constexpr const char* patternsKey = "sequencerPatterns";
    constexpr const char* clockSyncKey = "sequencerClockSync";
    constexpr const char* selectedPatternKey = "sequencerPattern";
}

PatternSet DrumMachine::snapshot() const
{
    return PatternSet::of (bank, stepSequencer.tempo(), stepSequencer.swing());
}

void DrumMachine::load (const PatternSet& set) noexcept
{
    set.copyTo (bank);
    stepSequencer.setTempo (set.tempo);
    stepSequencer.setSwing (set.swing);
}

void DrumMachine::saveTo (juce::PropertySet& settings) const
{
    settings.setValue (patternsKey, PatternFile::toText (snapshot()));
    settings.setValue (clockSyncKey, stepSequencer.followsClock());
    settings.setValue (selectedPatternKey, stepSequencer.selectedPattern());
}

void DrumMachine::restoreFrom (const juce::PropertySet& settings)
{
    // The patterns key decides for all three: without it, a stored clock sync or selection is
    // ignored too.
    if (! settings.containsKey (patternsKey))
        return;

    const auto saved = PatternFile::fromText (settings.getValue (patternsKey));
    if (! saved.set)
    {
        DBG ("The saved patterns were not restored: " << saved.error);
        return;
    }

    // Runs only once the whole text has parsed, so a bad copy changes nothing. A missing sync key
    // then reads as false and a missing selection as 0.
    load (*saved.set);
    stepSequencer.setClockSync (settings.getBoolValue (clockSyncKey));
    stepSequencer.selectPattern (settings.getIntValue (selectedPatternKey));
}
