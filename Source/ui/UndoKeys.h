#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The keys of undo and redo: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo
// (the command key in place of Ctrl on a Mac).
namespace UndoKeys
{
    enum class Action { none, undo, redo };

    inline Action of (const juce::KeyPress& key)
    {
        const auto modifiers = key.getModifiers();
        if (! modifiers.isCommandDown() || modifiers.isAltDown())
            return Action::none;

        const auto letter = juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (key.getKeyCode()));
        if (letter == 'z')
            return modifiers.isShiftDown() ? Action::redo : Action::undo;
        if (letter == 'y' && ! modifiers.isShiftDown())
            return Action::redo;
        return Action::none;
    }
}
