#pragma once

#include "seq/DrumMachine.h"

#include <juce_data_structures/juce_data_structures.h>

// The drum machine in the plug-ins' saved state: one child "SEQUENCER" of the
// parameter tree, written only while the drum machine differs from a new
// instance's, so that an untouched instance saves its parameters alone.
//
//   patterns       the pattern file's text (.zabropat)
//   pattern        the selected pattern, 0 to 7
//   playWithHost   0 or 1
//   panelOpen      0 or 1
//   mutes, solos   the rows muted and soloed, bit V for voice V (0 to 127),
//                  written only while some row is
//   fill           1 while the FILL latch is on, written only then
//   song           1 while the SONG switch is on and the patterns hold a
//                  song, written only then: SONG without a song saves as off
//
// Numbers may also be given as text (a tree read from XML has them so).
namespace SequencerState
{
    inline const juce::Identifier type { "SEQUENCER" };

    // An invalid tree while the drum machine is as new.
    juce::ValueTree write (const DrumMachine& machine);

    // Restores the drum machine from the child, or resets it when the child is
    // missing or damaged (unreadable patterns, a value out of its range, SONG
    // on with patterns that hold no song): a damaged child is ignored whole.
    // False when it was reset for damage.
    bool restore (const juce::ValueTree& child, DrumMachine& machine);
}
