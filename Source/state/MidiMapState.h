#pragma once

#include "midi/MidiBindings.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// The MIDI bindings in the plug-ins' saved state: one child "MIDIMAP" of the
// parameter tree, written only while a binding exists, with one child "MAP"
// per binding:
//
//   cc        the controller number, 0 to 119
//   channel   1 to 16, or 0 for any channel
//   target    a parameter's ID, "fill", or "mute.kick" ... "mute.rim"
//
// Numbers may also be given as text. Where two MAPs overlap (one source or
// one target), the last one holds.
namespace MidiMapState
{
    inline const juce::Identifier type { "MIDIMAP" };
    inline const juce::Identifier mapType { "MAP" };

    // An invalid tree when there are no bindings.
    juce::ValueTree write (const MidiBindings::List& bindings);

    // The bindings a child holds; nothing when any MAP is damaged (a property
    // missing, out of range or not a whole number, an unknown target, an
    // extra property or a child of its own) or the child holds anything else.
    std::optional<MidiBindings::List> read (const juce::ValueTree& child);
}
