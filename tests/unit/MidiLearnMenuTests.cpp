/*
 * Checks MIDI learn from three sides: the items the menu lists for a given binding state, the
 * gestures that open it on a control, and the outlines shown over the editor while learning. Menus
 * are flattened to strings, so one comparison covers text, order, enabled state and ticks. The
 * tests that build a processor change the learn state through its model, and the editor made from
 * that processor responds to the same state. The outline test has to pump the message loop itself
 * before it can see the overlay change.
 */
#include "PluginEditor.h"
#include "ProcessorTestSupport.h"
#include "midi/MidiTargets.h"
#include "ui/MidiLearnMenu.h"

#include <gtest/gtest.h>

namespace juce
{
    // The framework's own step of its message loop on this platform.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // Each item as "text" with "(off)" when disabled and "(ticked)" when ticked.
    juce::StringArray itemsOf (const juce::PopupMenu& menu)
    {
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                continue;
            // A header never gets "(off)", whatever its enabled flag says. "(off)" comes before
            // "(ticked)", so an item that is both reads "Any channel (off) (ticked)".
            items.add (item.text + (item.isSectionHeader ? " (header)" : "") + (item.isEnabled || item.isSectionHeader ? "" : " (off)")
                       + (item.isTicked ? " (ticked)" : ""));
        }
        return items;
    }

    // The result is dereferenced while globals are initialised, outside any test, so the name must
    // be a known target.
    const int volume = *MidiTargets::fromName ("volume");
}

TEST (MidiLearnMenu, ShowsTheBindingAndOffersWhatApplies)
{
    ZabroProcessor processor;
    auto& learn = processor.getModel().midiLearn();

    EXPECT_EQ (itemsOf (MidiLearnMenu::build (learn, volume)),
               juce::StringArray ({ "MIDI learn", "Any channel (off)", "Forget (off)", "Save bindings as default", "Clear all bindings (off)" }));

    learn.bind ({ 74, 10, volume });
    // Learning runs for a different target than the bound one: the volume menu must stay unticked,
    // while the fill menu, having no binding and so no header, starts with the ticked item.
    learn.startLearning (MidiTargets::fill);
    EXPECT_EQ (itemsOf (MidiLearnMenu::build (learn, volume)),
               juce::StringArray ({ "CC 74, channel 10 (header)", "MIDI learn", "Any channel", "Forget", "Save bindings as default", "Clear all bindings" }));
    EXPECT_EQ (itemsOf (MidiLearnMenu::build (learn, MidiTargets::fill))[0], "MIDI learn (ticked)");

    learn.bindToAnyChannel (volume);
    EXPECT_EQ (itemsOf (MidiLearnMenu::build (learn, volume)).joinIntoString ("|"),
               "CC 74, any channel (header)|MIDI learn|Any channel (off) (ticked)|Forget|Save bindings as default|Clear all bindings");
}

TEST (MidiLearnMenu, EveryLearnableControlOfTheWindowHasTheMenuAndEscapeCancels)
{
    ZabroProcessor processor;
    std::unique_ptr<ZabroEditor> editor (dynamic_cast<ZabroEditor*> (processor.createEditor()));
    // The synchronous notification runs the switch's listeners before the call returns, so the
    // panel can be fetched on the next line.
    editor->getSequencerSwitch().setToggleState (true, juce::sendNotificationSync);
    auto* panel = editor->getSequencerPanel();
    ASSERT_NE (panel, nullptr);

    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        const auto& row = editor->getRow (voice);
        for (auto* knob : { row.level.get(), row.tune.get(), row.decay.get() })
            EXPECT_TRUE (knob->getSlider().onContextMenu != nullptr) << voice;
        EXPECT_TRUE (panel->getRowControls (voice).getMuteButton().onContextMenu != nullptr) << voice;
    }
    EXPECT_TRUE (editor->getDriveKnob().getSlider().onContextMenu != nullptr);
    EXPECT_TRUE (editor->getVolumeKnob().getSlider().onContextMenu != nullptr);
    EXPECT_TRUE (panel->getFillButton().onContextMenu != nullptr);

    auto& learn = processor.getModel().midiLearn();
    // Escape is consumed only while a target is being learned; otherwise the editor returns false
    // and leaves the key unhandled.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    learn.startLearning (volume);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (learn.learningTarget());
}

TEST (MidiLearnMenu, ARightClickOpensTheMenuWithoutMovingOrClickingTheControl)
{
    ContextMenuControl<juce::TextButton> button { "FILL" };
    button.setBounds (0, 0, 40, 20);
    int clicks = 0, menus = 0;
    button.onClick = [&] { ++clicks; };
    button.onContextMenu = [&] { ++menus; };

    const auto press = [&] (juce::ModifierKeys mods)
    {
        // Down and up share one point inside the 40 by 20 bounds, with a click count of 1 and no
        // drag. The pair together must open the menu once, not once per event.
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &button, &button, juce::Time::getCurrentTime(), { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false);
        button.mouseDown (event);
        button.mouseUp (event);
    };
    press (juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (menus, 1);
    EXPECT_EQ (clicks, 0);
    EXPECT_TRUE (button.keyPressed (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (menus, 2);
}

TEST (MidiLearnMenu, WhileLearningEveryLearnableControlIsOutlinedAndTheBoundOnesLabelled)
{
    ZabroProcessor processor;
    std::unique_ptr<ZabroEditor> editor (dynamic_cast<ZabroEditor*> (processor.createEditor()));
    auto& learn = processor.getModel().midiLearn();
    const auto& outlines = editor->getLearnOutlines();
    const auto handleMessagesUntil = [] (auto&& condition)
    {
        // Gives up after 30 seconds. The condition is evaluated again on return, so a timeout
        // yields false and fails the caller's assertion.
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 30000;
        while (! condition() && juce::Time::getMillisecondCounter() < giveUpAt)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
        return condition();
    };
    // Snapshots the editor cropped to the knob's area, not the knob itself, so that whatever is
    // drawn over the knob is in the picture.
    const auto pictureOf = [&] (juce::Component& knob) { return editor->createComponentSnapshot (editor->getLocalArea (&knob, knob.getLocalBounds())); };
    const auto differ = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };

    // Binding only the drive gives one bound knob and one unbound knob that is the learning
    // target. Both reference pictures must be taken before learning starts.
    learn.bind ({ 74, 10, *MidiTargets::fromName ("drive") });
    const auto volumeBefore = pictureOf (editor->getVolumeKnob());
    const auto driveBefore = pictureOf (editor->getDriveKnob());
    EXPECT_FALSE (outlines.isVisible());

    learn.startLearning (volume);
    ASSERT_TRUE (handleMessagesUntil ([&] { return outlines.isVisible(); }));
    EXPECT_TRUE (differ (pictureOf (editor->getVolumeKnob()), volumeBefore));
    EXPECT_TRUE (differ (pictureOf (editor->getDriveKnob()), driveBefore));

    learn.cancelLearning();
    ASSERT_TRUE (handleMessagesUntil ([&] { return ! outlines.isVisible(); }));
    EXPECT_FALSE (differ (pictureOf (editor->getVolumeKnob()), volumeBefore));
}
