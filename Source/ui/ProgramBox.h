#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The header's program selector. Its list ends, below a separator, with
// entries of the window's own (such as the zoom), which act through their
// own actions and never become the box's selection.
class ProgramBox : public juce::ComboBox
{
public:
    std::function<void (juce::PopupMenu&)> addWindowEntries;

    void showPopup() override;

private:
    juce::PopupMenu::Options menuOptions();
};
