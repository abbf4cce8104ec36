/*
 * Keeps one list of entries, programs first, then example kits, then the user's, in step with the
 * box, where an item's ID is its entry's index plus one. A pick in the box or a click on an arrow
 * ends in choose(), which turns to the model, and showCurrent() then makes the box follow the
 * model. Saving and importing both pass through saveUnlessItReplaces() and write(). Questions do
 * not block: ask() returns at once and the work goes on in the answer's callback. addTo() has to
 * come first, since without a face ask() drops the question.
 */
#include "ui/KitBrowser.h"

#include "state/KitLocations.h"
#include "Presets.h"
#include "ui/Theme.h"

namespace
{
    // The list's item IDs are the entries' places plus one, up to this many;
    // the menu's own entries take IDs of their own beyond them (and beyond
    // the zoom's).
    constexpr int maximumEntries = 999;
    constexpr int menuIdBase = 2000;

    const juce::String ellipsis = juce::String::charToString (0x2026);

    juce::PopupMenu::Item menuItem (int id, const juce::String& text, bool enabled, std::function<void()> action)
    {
        juce::PopupMenu::Item item (text);
        item.itemID = menuIdBase + id;
        item.isEnabled = enabled;
        item.action = std::move (action);
        return item;
    }

    // Takes the -1 that an empty selection or a failed indexOfKit() gives, and answers false for
    // it.
    bool inList (int index, size_t size)
    {
        return index >= 0 && static_cast<size_t> (index) < size;
    }
}

KitBrowser::KitBrowser (InstrumentModel& modelToUse, bool patternsAlwaysInUse)
    : model (modelToUse),
      inApp (patternsAlwaysInUse),
      userFolder (KitLocations::userFolder()),
      previous ("Previous", 0.75f, osk::ui::mutableTheme().textDim),
      next ("Next", 0.25f, osk::ui::mutableTheme().textDim)
{
    // Rebuilding the list clears the selection, so showCurrent() has to put it back.
    box.refreshList = [this]
    {
        refreshList();
        showCurrent();
    };
    box.onChange = [this] { choose (box.getSelectedId() - 1); };
    previous.onClick = [this] { step (-1); };
    next.onClick = [this] { step (1); };
    for (auto* arrow : { &previous, &next })
        arrow->setWantsKeyboardFocus (false);

    refreshList();
    showCurrent();
}

void KitBrowser::addTo (juce::Component& faceToUse)
{
    face = &faceToUse;
    face->addAndMakeVisible (box);
    face->addAndMakeVisible (previous);
    face->addAndMakeVisible (next);
}

// The arrows sit right of the box, one above the other.
void KitBrowser::setBounds (juce::Rectangle<int> boxBounds)
{
    box.setBounds (boxBounds);
    const int size = boxBounds.getHeight() / 2;
    previous.setBounds (boxBounds.getRight() + 4, boxBounds.getY(), size, size);
    next.setBounds (boxBounds.getRight() + 4, boxBounds.getY() + size, size, size);
}

// Rebuilds entries and box together. Each entry is pushed before its item is added, so
// entries.size() is already the item's ID: the first entry has index 0 and ID 1. The box is left
// with nothing selected until showCurrent() runs.
void KitBrowser::refreshList()
{
    entries.clear();
    // A notification here would reach onChange and so choose().
    box.clear (juce::dontSendNotification);

    int program = 0;
    for (const auto& preset : Presets::getFactoryPresets())
    {
        entries.push_back ({ preset.name, {}, program++, false });
        box.addItem (preset.name, static_cast<int> (entries.size()));
    }

    addEntries (KitFolder::kitsOf (KitLocations::exampleFolders()), "Example kits", false);
    addEntries (userFolder.kits(), "Your kits", true);
    // Lets showCurrent() rebuild only when the kit's name has changed. The rebuild also gives the
    // previous kit's item its plain name back, without the mark.
    listedKit = model.kitName();
}

// A group without kits gets no heading. The limit is tested again before each kit, so no kit's ID
// passes 999 and runs into the menu's IDs.
void KitBrowser::addEntries (const std::vector<KitFolder::Entry>& kits, const juce::String& heading, bool areUserKits)
{
    if (kits.empty() || entries.size() >= maximumEntries)
        return;

    box.addSeparator();
    box.addSectionHeading (heading);
    for (const auto& kit : kits)
    {
        if (entries.size() >= maximumEntries)
            return;
        entries.push_back ({ kit.name, kit.file, -1, areUserKits });
        box.addItem (kit.name, static_cast<int> (entries.size()));
    }
}

// A kit's name may be both a user's kit and an example: the user's is meant.
int KitBrowser::indexOfKit (const juce::String& name) const
{
    int found = -1;
    // The first match stands unless a later one is the user's: with an example at index 12 and a
    // user's kit of that name at 15, the result is 15. Programs are passed over, even if they
    // share the name.
    for (size_t index = 0; index < entries.size(); ++index)
        if (entries[index].program < 0 && entries[index].name == name && (found < 0 || entries[index].isUserKit))
            found = static_cast<int> (index);
    return found;
}

// Only reads the model and changes the box, without notifications, so it can run after any change
// without choosing an entry again.
void KitBrowser::showCurrent()
{
    const auto kit = model.kitName();
    if (kit != listedKit)
        refreshList();

    if (kit.isEmpty())
    {
        // Programs come first in the list, so a program's number plus one is its item ID.
        if (box.getSelectedId() != model.currentProgram() + 1)
            box.setSelectedId (model.currentProgram() + 1, juce::dontSendNotification);
        return;
    }

    const auto text = kit + (model.kitDiffers() ? modifiedMark : "");
    const int index = indexOfKit (kit);
    if (index < 0)
    {
        // A kit that is loaded but not listed, for instance because its file has gone, is shown as
        // text instead of through an entry.
        if (box.getSelectedId() != 0 || box.getText() != text)
            box.setText (text, juce::dontSendNotification);
        return;
    }

    const int id = index + 1;
    // getItemText() takes an index, which does not count separators and headings, while
    // changeItemText() takes an ID.
    if (box.getItemText (index) != text)
        box.changeItemText (id, text);
    // The box shows an item's text anew only when its selection changes.
    if (box.getSelectedId() != id || box.getText() != text)
    {
        box.setSelectedId (0, juce::dontSendNotification);
        box.setSelectedId (id, juce::dontSendNotification);
    }
}

// The folders are read again first, so that the step goes through the kits that exist now.
void KitBrowser::step (int delta)
{
    refreshList();
    showCurrent();
    const int size = static_cast<int> (entries.size());
    // After a kit was refused, the arrows go on from it rather than back to it.
    const int refused = refusedKit.isNotEmpty() ? indexOfKit (refusedKit) : -1;
    const int shown = refused >= 0 ? refused : box.getSelectedId() - 1;
    // When the box shows no listed entry, the step starts from the current program.
    const int from = inList (shown, entries.size()) ? shown : model.currentProgram();
    // The remainder of a negative number is negative in C++, hence the added size: from entry 0 of
    // 10, a step of -1 gives (-1 + 10) % 10 = 9, the last entry.
    choose (((from + delta) % size + size) % size);
}

void KitBrowser::choose (int index)
{
    if (! inList (index, entries.size()))
        return;

    // A copy, so that a rebuild of the list while the kit loads cannot leave it dangling.
    const auto entry = entries[static_cast<size_t> (index)];
    refusedKit.clear();
    if (entry.program >= 0)
        model.selectProgram (entry.program);
    else if (! loadKit (entry))
        refusedKit = entry.name;
    // After a refusal this takes the box back from the entry picked to the sound that is still
    // loaded.
    showCurrent();
}

// The file is read anew: it may have changed since the list was made.
bool KitBrowser::loadKit (const Entry& entry)
{
    auto read = KitFile::read (entry.file);
    if (! read.kit.has_value())
    {
        tell ("\"" + entry.name + "\" was not loaded: " + read.error);
        return false;
    }

    // The loaded kit is later found in the list by name, so it takes the entry's name, whatever
    // name the file holds.
    read.kit->name = entry.name;
    model.loadKit (*read.kit, patternsInUse());
    return true;
}

// Empty when the loaded kit is an example or is not in the list as last built.
std::optional<KitBrowser::Entry> KitBrowser::loadedUserKit() const
{
    const int index = indexOfKit (model.kitName());
    if (! inList (index, entries.size()) || ! entries[static_cast<size_t> (index)].isUserKit)
        return std::nullopt;
    return entries[static_cast<size_t> (index)];
}

// The app always shows its patterns; a plug-in while its panel is open.
bool KitBrowser::patternsInUse() const
{
    return inApp
        || model.drumMachine().isPanelOpen();
}

void KitBrowser::addMenuEntries (juce::PopupMenu& menu)
{
    const bool userKitLoaded = loadedUserKit().has_value();
    menu.addItem (menuItem (1, "Save kit" + ellipsis, true, [this] { saveKit(); }));
    menu.addItem (menuItem (2, "Rename" + ellipsis, userKitLoaded, [this] { renameKit(); }));
    menu.addItem (menuItem (3, "Delete", userKitLoaded, [this] { deleteKit(); }));
    menu.addItem (menuItem (4, "Import" + ellipsis, true, [this] { importKit(); }));
    menu.addItem (menuItem (5, "Show kit folder", true, [this] { showKitFolder(); }));
}

void KitBrowser::saveKit()
{
    const auto loaded = loadedUserKit();

    OverlayDialog::Options options;
    options.message = "Save the sound as a kit named:";
    options.buttons = { "Save", "Cancel" };
    options.asksForText = true;
    // Only a user's kit offers its name; for a program or an example the field starts empty.
    options.text = loaded.has_value() ? loaded->name : juce::String();
    options.switchText = "with patterns";
    options.switchOn = patternsInUse();

    ask (options, [this] (const OverlayDialog::Answer& answer)
    {
        if (answer.button != 0)
            return;
        const auto name = KitFolder::legalName (answer.text);
        if (name.isEmpty())
        {
            tell ("A kit needs a name with a letter or a digit.");
            return;
        }
        // The sound is captured when the question is answered, not when it is asked. The model
        // hears of the new name only after the file has been written.
        saveUnlessItReplaces (model.captureKit (name, answer.switchOn), [this, name] { model.kitSaved (name); });
    });
}

void KitBrowser::renameKit()
{
    const auto loaded = loadedUserKit();
    if (! loaded.has_value())
        return;

    OverlayDialog::Options options;
    options.message = "Rename the kit \"" + loaded->name + "\" to:";
    options.buttons = { "Rename", "Cancel" };
    options.asksForText = true;
    options.text = loaded->name;

    // The name is captured by value, as the local it comes from is gone when the answer arrives.
    ask (options, [this, from = loaded->name] (const OverlayDialog::Answer& answer)
    {
        if (answer.button != 0)
            return;
        if (const auto error = userFolder.rename (from, answer.text); error.isNotEmpty())
        {
            tell ("The kit was not renamed: " + error);
            return;
        }
        // Has to precede showCurrent(), which rebuilds the list because the model's kit name no
        // longer equals listedKit.
        model.kitRenamed (KitFolder::legalName (answer.text));
        showCurrent();
    });
}

void KitBrowser::deleteKit()
{
    const auto loaded = loadedUserKit();
    if (! loaded.has_value())
        return;

    OverlayDialog::Options options;
    options.message = "Delete the kit \"" + loaded->name + "\"? It cannot be brought back.";
    options.buttons = { "Delete", "Cancel" };

    ask (options, [this, name = loaded->name] (const OverlayDialog::Answer& answer)
    {
        if (answer.button != 0)
            return;
        if (const auto error = userFolder.remove (name); error.isNotEmpty())
        {
            tell ("The kit was not deleted: " + error);
            return;
        }
        model.forgetKit();
        showCurrent();
    });
}

void KitBrowser::importKit()
{
    // Held as a member because the chooser must outlive this call while its window is open.
    chooser = std::make_unique<juce::FileChooser> ("Import a kit", juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                   juce::String ("*") + KitFile::extension);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& fc)
                          {
                              // A cancelled chooser gives an empty file.
                              if (const auto file = fc.getResult(); file != juce::File())
                                  importKitFile (file);
                          });
}

// Copied only once it reads as a kit, under its own name.
void KitBrowser::importKitFile (const juce::File& file)
{
    auto read = KitFile::read (file);
    if (! read.kit.has_value())
    {
        tell (file.getFileName() + " was not imported: " + read.error);
        return;
    }

    read.kit->name = KitFolder::legalName (read.kit->name);
    // Nothing follows the saving: an import adds the kit to the list but does not load it.
    saveUnlessItReplaces (*read.kit, nullptr);
}

void KitBrowser::showKitFolder()
{
    const auto& folder = userFolder.getFolder();
    if (folder.isDirectory())
        folder.startAsProcess();
    else
        tell ("No kit has been saved yet. Kits are kept in " + folder.getFullPathName());
}

void KitBrowser::saveUnlessItReplaces (const Kit& kit, std::function<void()> afterSaving)
{
    if (! userFolder.contains (kit.name))
    {
        write (kit, std::move (afterSaving));
        return;
    }

    OverlayDialog::Options options;
    options.message = "A kit named \"" + kit.name + "\" exists already. Replace it?";
    options.buttons = { "Replace", "Cancel" };
    // Kit and follow-up are copied into the callback, which runs after this call has returned. Any
    // answer but Replace drops both.
    ask (options, [this, kit, afterSaving] (const OverlayDialog::Answer& answer)
    {
        if (answer.button == 0)
            write (kit, afterSaving);
    });
}

void KitBrowser::write (const Kit& kit, std::function<void()> afterSaving)
{
    if (const auto error = userFolder.save (kit); error.isNotEmpty())
    {
        tell ("The kit was not saved: " + error);
        return;
    }
    // Runs before the box is refreshed, so that showCurrent() already sees the name the model was
    // given.
    if (afterSaving != nullptr)
        afterSaving();
    // Needed for an import, which leaves the model's kit name alone, so showCurrent() would not
    // rebuild the list by itself.
    refreshList();
    showCurrent();
}

void KitBrowser::tell (const juce::String& message)
{
    OverlayDialog::Options options;
    options.message = message;
    ask (options, nullptr);
}

// An answered dialog is kept until the next question: its button may still
// be on the stack when the answer asks something else.
void KitBrowser::ask (const OverlayDialog::Options& options, std::function<void (const OverlayDialog::Answer&)> onAnswer)
{
    if (face == nullptr)
        return;

    if (dialog != nullptr)
        answeredDialog = std::move (dialog);

    dialog = std::make_unique<OverlayDialog> (options, [this, onAnswer = std::move (onAnswer)] (const OverlayDialog::Answer& answer)
    {
        // Moved before onAnswer runs, which leaves dialog null. If the answer to "Save" then asks
        // "Replace it?", the new dialog finds nothing to move aside, and the one whose callback is
        // still running stays alive in answeredDialog.
        answeredDialog = std::move (dialog);
        if (onAnswer != nullptr)
            onAnswer (answer);
    });
    face->addAndMakeVisible (*dialog);
}

// A dialog that has been hidden counts as none.
OverlayDialog* KitBrowser::getDialog() noexcept
{
    return dialog != nullptr && dialog->isVisible() ? dialog.get() : nullptr;
}
