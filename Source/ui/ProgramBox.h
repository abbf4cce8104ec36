#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The header's program selector. Its list is brought up to date each time
// it opens, and ends, below a separator, with entries of the window's own
// (such as the zoom), which act through their own actions and never become
// the box's selection.
class ProgramBox : public juce::ComboBox
{
public:
    std::function<void()> refreshList;
    std::function<void (juce::PopupMenu&)> addWindowEntries;

    void showPopup() override;

    // What picking an item of the list does: it becomes the selection, and
    // picking the one already selected picks it again (a kit changed since
    // it was loaded, say).
    void pick (int itemId);

private:
    juce::PopupMenu::Options menuOptions();
};
