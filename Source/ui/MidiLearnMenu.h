#pragma once

#include "midi/MidiLearn.h"
#include "ui/SequencerPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The context menu of a control that a control change can drive: "MIDI
// learn" (which cancels while waiting), the binding as it stands ("CC 74,
// channel 10"), "Any channel", "Forget", "Save bindings as default" and
// "Clear all bindings".
namespace MidiLearnMenu
{
    // "CC 74, channel 10" or "CC 74, any channel".
    juce::String describe (const MidiBinding& binding);

    juce::PopupMenu build (MidiLearn& learn, int target);

    // Shows the control's menu beside it and acts on the choice.
    void show (MidiLearn& learn, int target, juce::Component& control);

    // Makes the control's context menu this one.
    template <typename Control>
    void attach (Control& control, MidiLearn& learn, int target)
    {
        control.onContextMenu = [&learn, target, &control] { show (learn, target, control); };
    }

    // The panel's FILL button and its rows' mutes.
    void attach (SequencerPanel& panel, MidiLearn& learn);
}
