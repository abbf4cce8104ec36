/*
 * Builds the context menu for one MIDI target and carries out the pick. A control's onContextMenu
 * calls show, which builds a menu from the current bindings, opens it asynchronously and later
 * passes the picked id to choose. No state is kept here: the bindings and the learning target live
 * in the MidiLearn passed by reference.
 */
#include "ui/MidiLearnMenu.h"

#include "state/BindingDefaults.h"

namespace
{
    // Ids start at 1 because JUCE reports 0 when a menu is dismissed without a pick; choose lets 0
    // fall through to its default.
    enum Item
    {
        learnItem = 1, anyChannelItem, forgetItem, saveDefaultItem, clearAllItem
    };

    void choose (MidiLearn& learn, int target, int item)
    {
        switch (item)
        {
            case learnItem:       learn.startLearning (target); break;
            case anyChannelItem:  learn.bindToAnyChannel (target); break;
            case forgetItem:      learn.forget (target); break;
            case saveDefaultItem: BindingDefaults::write (learn.bindings().all()); break;
            case clearAllItem:    learn.clear(); break;
            default:              break;
        }
    }
}

juce::String MidiLearnMenu::describe (const MidiBinding& binding)
{
    return "CC " + juce::String (binding.cc) + ", "
         + (binding.channel == MidiBinding::anyChannel ? juce::String ("any channel") : "channel " + juce::String (binding.channel));
}

juce::PopupMenu MidiLearnMenu::build (MidiLearn& learn, int target)
{
    const auto binding = learn.bindings().bindingOf (target);

    juce::PopupMenu menu;
    if (binding)
        menu.addSectionHeader (describe (*binding));
    // Ticked while this very target is the one waiting for a control change.
    menu.addItem (learnItem, "MIDI learn", true, learn.learningTarget() == target);
    // Enabled only for a binding tied to one channel; an unbound target gets it greyed and
    // unticked.
    menu.addItem (anyChannelItem, "Any channel", binding && binding->channel != MidiBinding::anyChannel,
                  binding && binding->channel == MidiBinding::anyChannel);
    menu.addItem (forgetItem, "Forget", binding.has_value());
    menu.addSeparator();
    menu.addItem (saveDefaultItem, "Save bindings as default");
    menu.addItem (clearAllItem, "Clear all bindings", ! learn.bindings().empty());
    return menu;
}

void MidiLearnMenu::attach (SequencerPanel& panel, MidiLearn& learn)
{
    attach (panel.getFillButton(), learn, MidiTargets::fill);
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        attach (panel.getRowControls (voice).getMuteButton(), learn, MidiTargets::mute (voice));
}

void MidiLearnMenu::show (MidiLearn& learn, int target, juce::Component& control)
{
    // The callback runs after show has returned, so learn must outlive the open menu.
    build (learn, target).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&control),
                                         [&learn, target] (int item) { choose (learn, target, item); });
}
