#include "ProgramBox.h"

namespace
{
    // Entries of the window's own act through their actions: only an entry
    // of the list becomes the selection.
    void menuFinished (int chosen, ProgramBox* box)
    {
        if (box == nullptr)
            return;
        box->hidePopup();
        box->pick (chosen);
    }
}

void ProgramBox::pick (int itemId)
{
    if (indexOfItemId (itemId) < 0)
        return;
    if (itemId == getSelectedId() && onChange != nullptr)
        onChange();
    else
        setSelectedId (itemId, juce::sendNotificationSync);
}

void ProgramBox::showPopup()
{
    if (refreshList != nullptr)
        refreshList();

    auto menu = *getRootMenu();
    for (juce::PopupMenu::MenuItemIterator iterator (menu); iterator.next();)
        iterator.getItem().isTicked = iterator.getItem().itemID == getSelectedId();

    if (addWindowEntries != nullptr)
    {
        menu.addSeparator();
        addWindowEntries (menu);
    }

    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (menuOptions(), juce::ModalCallbackFunction::forComponent (menuFinished, this));
}

// The look-and-feel's options for a box's list, which size its rows from
// the box's text.
juce::PopupMenu::Options ProgramBox::menuOptions()
{
    for (auto* child : getChildren())
        if (auto* text = dynamic_cast<juce::Label*> (child))
            return getLookAndFeel().getOptionsForComboBoxPopupMenu (*this, *text);

    return juce::PopupMenu::Options().withTargetComponent (this);
}
