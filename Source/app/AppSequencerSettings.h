#pragma once

#include "seq/DrumMachine.h"

#include <juce_core/juce_core.h>

// Where the app keeps its drum machine between runs. The patterns, tempo,
// swing and selected pattern travel in the plug-in's state, which the
// framework's standalone holder keeps in the settings (as a project keeps a
// plug-in's); the clock-sync switch, which only the app has, is kept under a
// key of its own. Earlier versions also kept the patterns under keys of their
// own, which were written last: they are read once, in place of the state's,
// and removed.
namespace AppSequencerSettings
{
    // After the holder restored the plug-in's state.
    void restore (juce::PropertySet& settings, DrumMachine& machine);
    void saveClockSync (juce::PropertySet& settings, const DrumMachine& machine);
}
