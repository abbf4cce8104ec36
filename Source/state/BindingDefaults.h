#pragma once

#include "midi/MidiBindings.h"

#include <juce_core/juce_core.h>

// The bindings a user saved as the default, kept in the editor's settings
// file beside the zoom: every new instance, and every state without bindings
// of its own, starts with them.
namespace BindingDefaults
{
    juce::File defaultFile();

    // None when the file is missing or holds no readable bindings.
    MidiBindings::List read (const juce::File& file = defaultFile());

    // Keeps the bindings as the default (none forgets it); false when the
    // file could not be written.
    bool write (const MidiBindings::List& bindings, const juce::File& file = defaultFile());
}
