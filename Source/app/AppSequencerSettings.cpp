/*
 * Brings the drum machine's settings back and writes the clock-sync switch. restore() runs
 * takeEarlierPatterns() first, which acts only while the settings still hold the older pattern
 * key.
 */
#include "AppSequencerSettings.h"

#include "state/PatternFile.h"

namespace
{
    constexpr const char* clockSyncKey = "sequencerClockSync";
    constexpr const char* earlierPatternsKey = "sequencerPatterns";
    constexpr const char* earlierSelectedPatternKey = "sequencerPattern";

    void takeEarlierPatterns (juce::PropertySet& settings, DrumMachine& machine)
    {
        if (! settings.containsKey (earlierPatternsKey))
            return;

        if (const auto saved = PatternFile::fromText (settings.getValue (earlierPatternsKey)); saved.set)
        {
            machine.load (*saved.set);
            machine.sequencer().selectPattern (settings.getIntValue (earlierSelectedPatternKey));
        }
        // Both keys go even when the text did not parse; the machine then keeps the patterns it
        // had.
        settings.removeValue (earlierPatternsKey);
        settings.removeValue (earlierSelectedPatternKey);
    }
}

void AppSequencerSettings::restore (juce::PropertySet& settings, DrumMachine& machine)
{
    takeEarlierPatterns (settings, machine);
    // getBoolValue() gives false for an absent key, so sync starts off.
    machine.sequencer().setClockSync (settings.getBoolValue (clockSyncKey));
}

void AppSequencerSettings::saveClockSync (juce::PropertySet& settings, const DrumMachine& machine)
{
    settings.setValue (clockSyncKey, machine.sequencer().followsClock());
}
