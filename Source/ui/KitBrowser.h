#pragma once

#include "model/InstrumentModel.h"
#include "state/KitFolder.h"
#include "ui/OverlayDialog.h"
#include "ui/ProgramBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The header's kit browser. The program box lists the factory programs, then
// the example kits and the user's own kits under headings of their own, read
// from their folders each time the list opens (so kits saved by another
// window appear); the arrows beside it step through that list. Its menu
// entries save, rename, delete and import the user's kits and show their
// folder. The box shows the loaded kit's name, marked once a parameter
// differs from it. Questions and refusals are shown over the window.
class KitBrowser
{
public:
    static constexpr const char* modifiedMark = " *";

    // In the app the patterns are always in use: kits load and save them.
    // In the plug-ins only while the sequencer panel is open.
    KitBrowser (InstrumentModel& model, bool patternsAlwaysInUse);

    // Adds the box and the arrows to the window's face, which also holds the
    // questions while they are asked.
    void addTo (juce::Component& face);
    void setBounds (juce::Rectangle<int> boxBounds);

    void addMenuEntries (juce::PopupMenu& menu);

    // Shows what the sound now is: the program, or the kit and its mark.
    void showCurrent();

    // Chooses the entry this many places after (or before) the one shown.
    void step (int delta);

    void saveKit();
    void renameKit();
    void deleteKit();
    void importKit();
    void importKitFile (const juce::File& file);
    void showKitFolder();

    ProgramBox& getBox() noexcept { return box; }
    juce::Button& getPreviousButton() noexcept { return previous; }
    juce::Button& getNextButton() noexcept { return next; }
    // The question or message showing, if any.
    OverlayDialog* getDialog() noexcept;

private:
    struct Entry
    {
        juce::String name;
        juce::File file;          // none for a program
        int program = -1;
        bool isUserKit = false;
    };

    void refreshList();
    void addEntries (const std::vector<KitFolder::Entry>& kits, const juce::String& heading, bool areUserKits);
    void choose (int index);
    bool loadKit (const Entry& entry);
    int indexOfKit (const juce::String& name) const;
    std::optional<Entry> loadedUserKit() const;
    bool patternsInUse() const;

    void ask (const OverlayDialog::Options& options, std::function<void (const OverlayDialog::Answer&)> onAnswer);
    void tell (const juce::String& message);
    void saveUnlessItReplaces (const Kit& kit, std::function<void()> afterSaving);
    void write (const Kit& kit, std::function<void()> afterSaving);

    InstrumentModel& model;
    const bool inApp;
    KitFolder userFolder;
    juce::Component* face = nullptr;
    ProgramBox box;
    juce::ArrowButton previous, next;
    std::vector<Entry> entries;
    std::unique_ptr<OverlayDialog> dialog, answeredDialog;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String listedKit;     // the kit loaded when the list was made
    juce::String refusedKit;    // the kit last chosen, if it was refused

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitBrowser)
};
