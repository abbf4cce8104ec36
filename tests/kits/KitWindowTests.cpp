/*
 * Drives two plug-in instances with real editor windows in one process and checks that a kit saved
 * through one editor's dialog reaches the other. The first processor is given a known sound, which
 * goes out through the typed file name into the user kit folder. The second window must then list
 * that file and load it, ending with the same parameter values. Window changes arrive through the
 * message loop, so the test pumps messages between steps.
 */
#include "HostPlatform.h"
#include "PluginEditor.h"
#include "ProcessorTestSupport.h"

#include "../support/MessagePump.h"
#include "../support/KitTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
    // An editor in a window of its own on the display, as a host shows it.
    std::unique_ptr<ZabroEditor> openWindow (ZabroProcessor& processor)
    {
        std::unique_ptr<ZabroEditor> editor (dynamic_cast<ZabroEditor*> (processor.createEditor()));
        editor->addToDesktop (0);
        editor->setVisible (true);
        return editor;
    }

    int itemIdOf (ProgramBox& box, const juce::String& text)
    {
        for (int index = 0; index < box.getNumItems(); ++index)
            if (box.getItemText (index) == text)
                return box.getItemId (index);
        // JUCE combo boxes reserve item ID 0 for no selection, so it cannot be mistaken for an
        // entry.
        return 0;
    }
}

TEST (KitWindows, AKitSavedFromOneWindowsMenuIsListedAndLoadedInAnother)
{
    const kits::ScopedKitFolders folders;
    // Declared before the windows, so the editors are destroyed first and never outlive their
    // processors.
    ZabroProcessor first, second;
    const auto sound = kits::exampleKit ("Sound", false);
    for (int index = 0; index < Params::numParameters; ++index)
        setPlainValue (first, Params::ids()[index], sound.values[static_cast<size_t> (index)]);

    // Both windows open before the save, so the second must pick up a file that appeared later.
    const auto firstWindow = openWindow (first);
    const auto secondWindow = openWindow (second);
    ASSERT_NE (firstWindow->getPeer(), nullptr);
    ASSERT_NE (secondWindow->getPeer(), nullptr);

    // Save kit..., a name typed, Return.
    kits::menuEntry (*firstWindow, "Save kit" + kits::ellipsis).action();
    auto* dialog = firstWindow->getKitBrowser().getDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isShowing());
    EXPECT_EQ (dialog->getBounds(), firstWindow->getBackdrop().getLocalBounds());
    dialog->getTextField().setText ("Window Kit");
    EXPECT_TRUE (dialog->getTextField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (messages::handleUntil ([&] { return firstWindow->getKitBrowser().getDialog() == nullptr; }));
    EXPECT_TRUE (folders.userKits().getChildFile ("Window Kit.zabrokit").existsAsFile());
    EXPECT_EQ (firstWindow->getPresetBox().getText(), "Window Kit");

    // The other window's list shows it once opened; picked there, it loads.
    auto& box = secondWindow->getPresetBox();
    // The open list counts as one more desktop component: from 2, say, to 3.
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));   // opens the list, as a click does
    EXPECT_TRUE (messages::handleUntil ([&] { return juce::Desktop::getInstance().getNumComponents() > windowsBefore; }));
    const int id = itemIdOf (box, "Window Kit");
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (messages::handleUntil ([&] { return juce::Desktop::getInstance().getNumComponents() == windowsBefore; }));
    // Checked only after the menu is dismissed, so a failure here leaves no list open.
    ASSERT_NE (id, 0);

    box.pick (id);
    EXPECT_EQ (second.getModel().kitName(), "Window Kit");
    EXPECT_EQ (box.getText(), "Window Kit");
    EXPECT_EQ (allPlainValues (second), allPlainValues (first));
    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);
}
