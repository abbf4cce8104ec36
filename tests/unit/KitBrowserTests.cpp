/*
 * Drives the kit list, its arrows and the kit menu through a real editor and checks what they do
 * to the processor, the box's text and the kit files on disk. KitShelf puts two example kits and
 * two user kits into the folders the tests use, openEditor supplies the window, and listed and
 * choose act as a user who opens the list and picks an entry. Dialogs are fetched from the browser
 * and answered by button number, so the tests run straight through without an event loop of their
 * own. The shelf comes first in each test, so that its folders are there before the processor and
 * outlive it.
 */
#include "state/KitFolder.h"
#include "PluginEditor.h"
#include "ProcessorTestSupport.h"

#include "../support/KitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The caller owns the editor. The tests declare it after the processor, so it is destroyed
    // first, as an editor must not outlive its processor. An editor of another type would give a
    // null pointer.
    std::unique_ptr<ZabroEditor> openEditor (ZabroProcessor& processor)
    {
        return std::unique_ptr<ZabroEditor> (dynamic_cast<ZabroEditor*> (processor.createEditor()));
    }

    // The list as the box shows it when it opens: its items' texts, with the
    // headings in brackets.
    juce::StringArray listed (ProgramBox& box)
    {
        box.refreshList();
        juce::StringArray texts;
        // Goes through the menu's top level only, in the order shown. Separators are left out, so
        // the expected lists hold just headings and entries.
        for (juce::PopupMenu::MenuItemIterator items (*box.getRootMenu()); items.next();)
        {
            const auto& item = items.getItem();
            if (item.isSectionHeader)
                texts.add ("[" + item.text + "]");
            else if (! item.isSeparator)
                texts.add (item.text);
        }
        return texts;
    }

    // The text must match the entry exactly, including the mark of a modified kit. pick takes an
    // item's ID and not its index. FAIL ends this function but not the calling test, which goes on
    // with its next statement.
    void choose (ProgramBox& box, const juce::String& text)
    {
        box.refreshList();
        for (int index = 0; index < box.getNumItems(); ++index)
            if (box.getItemText (index) == text)
                return box.pick (box.getItemId (index));
        FAIL() << "no entry " << text;
    }

    // The kits of these tests: two examples and two of the user's.
    struct KitShelf
    {
        // Kept as a member so that the folders last as long as the shelf; it is declared first and
        // therefore set up before anything is saved.
        kits::ScopedKitFolders folders;
        Kit userKit = kits::exampleKit ("Mine", true);

        KitShelf()
        {
            auto example = kits::exampleKit ("Example B", false);
            example.values[1] = 0.75f;
            // save returns an empty text on success and a message otherwise. EXPECT is used
            // because the ASSERT macros return from the function, which a constructor does not
            // allow.
            EXPECT_EQ (KitFolder (folders.exampleKits()).save (example), "");
            EXPECT_EQ (KitFolder (folders.exampleKits()).save (kits::exampleKit ("Example A", false)), "");
            EXPECT_EQ (KitFolder (folders.userKits()).save (userKit), "");
            EXPECT_EQ (KitFolder (folders.userKits()).save (kits::exampleKit ("Zed", false)), "");
        }
    };
}

TEST (KitBrowser, ListsProgramsThenExampleAndUserKitsUnderHeadings)
{
    const KitShelf shelf;
    ZabroProcessor processor;
    auto editor = openEditor (processor);
    auto& box = editor->getPresetBox();

    // Kits come in order of name under their own heading, and programs keep their program order.
    EXPECT_EQ (listed (box), juce::StringArray ({ "808 Kit", "909 Punch", "Deep Sub", "Tight & Dry", "[Example kits]", "Example A", "Example B",
                                                  "[Your kits]", "Mine", "Zed" }));
    EXPECT_EQ (box.getText(), "808 Kit");

    // A kit saved elsewhere shows the next time the list opens.
    ASSERT_EQ (KitFolder (shelf.folders.userKits()).save (kits::exampleKit ("New", false)), "");
    EXPECT_TRUE (listed (box).contains ("New"));

    // The arrows sit right of the box, which keeps its place.
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (526, 32, 152, 28));
    // The box ends at x = 526 + 152 = 678, which leaves 4 pixels before the arrows. Two arrows of
    // 14 pixels, at y = 32 and y = 46, fill the box's height of 28.
    EXPECT_EQ (editor->getKitBrowser().getPreviousButton().getBounds(), juce::Rectangle<int> (682, 32, 14, 14));
    EXPECT_EQ (editor->getKitBrowser().getNextButton().getBounds(), juce::Rectangle<int> (682, 46, 14, 14));
}

TEST (KitBrowser, ChoosingAKitLoadsItAndTheBoxMarksItOnceChanged)
{
    const KitShelf shelf;
    ZabroProcessor processor;
    auto editor = openEditor (processor);
    auto& box = editor->getPresetBox();
    auto& browser = editor->getKitBrowser();

    choose (box, "Mine");
    EXPECT_EQ (processor.getModel().kitName(), "Mine");
    EXPECT_TRUE (kits::sameSound (processor.getModel().captureKit ("Mine", false).values, shelf.userKit.values));
    // A plug-in's patterns stay while its panel is closed.
    EXPECT_TRUE (processor.getModel().drumMachine().isFresh());

    setPlainValue (processor, "clap_decay", 0.99f);
    // Brings the box up to date at once, so the mark can be checked right after the parameter has
    // changed.
    browser.showCurrent();
    EXPECT_EQ (box.getText(), juce::String ("Mine") + KitBrowser::modifiedMark);

    // Chosen again, the kit is loaded anew; with the panel open, its patterns too.
    processor.getModel().drumMachine().setPanelOpen (true);
    // The entry has to be looked up with its mark, as the list names the changed kit that way.
    // Loading it again takes the mark off.
    choose (box, juce::String ("Mine") + KitBrowser::modifiedMark);
    EXPECT_EQ (box.getText(), "Mine");
    EXPECT_TRUE (processor.getModel().drumMachine().snapshot() == *shelf.userKit.patterns);

    // A program chosen shows the program again.
    choose (box, "Deep Sub");
    // An empty kit name means that no kit is loaded, so the box falls back to the program's name.
    EXPECT_EQ (processor.getModel().kitName(), "");
    EXPECT_EQ (box.getText(), "Deep Sub");
}

// The app always shows its patterns beside the window: a kit brings its own.
TEST (KitBrowser, TheAppLoadsAKitsPatternsToo)
{
    const KitShelf shelf;
    // JUCE reads this type when a processor is constructed, so it is set just before and put back
    // just after. Left in place, it would also turn the processors of later tests into standalone
    // ones.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    ZabroProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    auto editor = openEditor (processor);

    choose (editor->getPresetBox(), "Mine");
    EXPECT_TRUE (processor.getModel().drumMachine().snapshot() == *shelf.userKit.patterns);
    EXPECT_EQ (processor.getModel().drumMachine().sequencer().selectedPattern(), shelf.userKit.pattern);
}

TEST (KitBrowser, ArrowsStepThroughTheWholeListAndWrapAround)
{
    const KitShelf shelf;
    ZabroProcessor processor;
    auto editor = openEditor (processor);
    auto& browser = editor->getKitBrowser();

    // Starts after the current entry, \"808 Kit\", and ends on it: eight steps for four programs
    // and four kits. The headings take no step of their own.
    const char* forwards[] { "909 Punch", "Deep Sub", "Tight & Dry", "Example A", "Example B", "Mine", "Zed", "808 Kit" };
    for (const auto* expected : forwards)
    {
        browser.getNextButton().onClick();
        EXPECT_EQ (browser.getBox().getText(), expected);
    }
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Going back from the first entry wraps to the last one, \"Zed\", and the next step reaches
    // \"Mine\".
    browser.getPreviousButton().onClick();
    EXPECT_EQ (processor.getModel().kitName(), "Zed");
    browser.getPreviousButton().onClick();
    EXPECT_EQ (processor.getModel().kitName(), "Mine");
}

TEST (KitBrowser, ARefusedKitShowsWhyAndChangesNothing)
{
    const KitShelf shelf;
    const auto damaged = shelf.folders.userKits().getChildFile ("Broken.zabrokit");
    // The text stays well-formed and only the volume leaves its range of -60 to 6, so the refusal
    // must come from the check of that value. The replacement relies on the example kit having a
    // volume of -60.0.
    damaged.replaceWithText (KitFile::toText (kits::exampleKit ("Broken")).replace ("\"volume\": -60.0", "\"volume\": 12"));

    ZabroProcessor processor;
    // Program 2 is \"Deep Sub\", which differs from the program a new processor starts with, so a
    // refusal that reset the program would show up below.
    processor.setCurrentProgram (2);
    auto editor = openEditor (processor);
    const auto before = allPlainValues (processor);

    choose (editor->getPresetBox(), "Broken");
    auto* dialog = editor->getKitBrowser().getDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getMessage(), "\"Broken\" was not loaded: parameter \"volume\" must be a number from -60 to 6");
    EXPECT_EQ (dialog->getParentComponent(), &editor->getBackdrop());
    EXPECT_EQ (allPlainValues (processor), before);
    EXPECT_EQ (processor.getModel().kitName(), "");
    EXPECT_EQ (editor->getPresetBox().getText(), "Deep Sub");

    dialog->answer (0);
    EXPECT_EQ (editor->getKitBrowser().getDialog(), nullptr);

    // The arrows go on past it rather than back to it.
    editor->getKitBrowser().getNextButton().onClick();
    EXPECT_EQ (processor.getModel().kitName(), "Mine");
}

TEST (KitBrowser, MenuSavesAsksBeforeReplacingRenamesAndDeletes)
{
    const KitShelf shelf;
    const KitFolder userFolder (shelf.folders.userKits());
    ZabroProcessor processor;
    auto editor = openEditor (processor);
    auto& browser = editor->getKitBrowser();

    // Rename and Delete act on a user's kit that is loaded.
    EXPECT_FALSE (kits::menuEntry (*editor, "Rename" + kits::ellipsis).isEnabled);
    EXPECT_FALSE (kits::menuEntry (*editor, "Delete").isEnabled);
    EXPECT_TRUE (kits::menuEntry (*editor, "Import" + kits::ellipsis).isEnabled);
    EXPECT_TRUE (kits::menuEntry (*editor, "Show kit folder").isEnabled);

    // Before the first kit is saved there is no folder to show, only where it will be.
    ASSERT_TRUE (shelf.folders.userKits().deleteRecursively());
    kits::menuEntry (*editor, "Show kit folder").action();
    ASSERT_NE (browser.getDialog(), nullptr);
    EXPECT_EQ (browser.getDialog()->getMessage(), "No kit has been saved yet. Kits are kept in " + shelf.folders.userKits().getFullPathName());
    browser.getDialog()->answer (0);
    ASSERT_EQ (userFolder.save (shelf.userKit), "");

    // Saving under a taken name asks first; Cancel leaves the kit as it was.
    setPlainValue (processor, "rim_tune", 0.123f);
    kits::menuEntry (*editor, "Save kit" + kits::ellipsis).action();
    auto* dialog = browser.getDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_FALSE (dialog->getSwitch().getToggleState());   // the panel is closed
    dialog->getTextField().setText ("Mine");
    dialog->getButton (0).onClick();
    // The dialog is fetched again because the question about replacing follows the one for the
    // name, and the earlier pointer no longer stands for what is shown.
    ASSERT_NE (browser.getDialog(), nullptr);
    EXPECT_EQ (browser.getDialog()->getMessage(), "A kit named \"Mine\" exists already. Replace it?");
    // Button 1 cancels and button 0 confirms, here as in the question before deleting.
    browser.getDialog()->answer (1);
    EXPECT_TRUE (*KitFile::read (userFolder.fileOf ("Mine")).kit == shelf.userKit);

    kits::menuEntry (*editor, "Save kit" + kits::ellipsis).action();
    browser.getDialog()->getTextField().setText ("Mine");
    // The first answer accepts the name, the second confirms the replacement.
    browser.getDialog()->answer (0);
    browser.getDialog()->answer (0);
    const auto saved = KitFile::read (userFolder.fileOf ("Mine"));
    ASSERT_TRUE (saved.kit.has_value());
    // The old file had patterns and the new one has none, so the kit was replaced whole and not
    // merged. The values are in the order of Params::ids, which is how the tuned one is found.
    EXPECT_FALSE (saved.kit->patterns.has_value());
    EXPECT_FLOAT_EQ (saved.kit->values[static_cast<size_t> (Params::ids().indexOf ("rim_tune"))], 0.123f);
    EXPECT_EQ (processor.getModel().kitName(), "Mine");
    EXPECT_EQ (editor->getPresetBox().getText(), "Mine");

    // Renaming keeps the kit loaded under its new name.
    ASSERT_TRUE (kits::menuEntry (*editor, "Rename" + kits::ellipsis).isEnabled);
    kits::menuEntry (*editor, "Rename" + kits::ellipsis).action();
    browser.getDialog()->getTextField().setText ("Yours");
    browser.getDialog()->answer (0);
    EXPECT_FALSE (userFolder.contains ("Mine"));
    EXPECT_TRUE (userFolder.contains ("Yours"));
    EXPECT_EQ (processor.getModel().kitName(), "Yours");
    EXPECT_EQ (editor->getPresetBox().getText(), "Yours");

    // Deleting asks first.
    kits::menuEntry (*editor, "Delete").action();
    EXPECT_EQ (browser.getDialog()->getMessage(), "Delete the kit \"Yours\"? It cannot be brought back.");
    browser.getDialog()->answer (1);
    EXPECT_TRUE (userFolder.contains ("Yours"));
    kits::menuEntry (*editor, "Delete").action();
    browser.getDialog()->answer (0);
    EXPECT_FALSE (userFolder.contains ("Yours"));
    // Deleting the loaded kit also clears its name from the model, so the name does not point at a
    // file that is gone.
    EXPECT_EQ (processor.getModel().kitName(), "");
    EXPECT_FALSE (listed (editor->getPresetBox()).contains ("Yours"));
}

TEST (KitBrowser, ImportCopiesAKitThatReadsAndRefusesOneThatDoesNot)
{
    const KitShelf shelf;
    ZabroProcessor processor;
    auto editor = openEditor (processor);
    auto& browser = editor->getKitBrowser();

    // Lies outside the user's folder and is deleted when the test ends.
    const juce::TemporaryFile elsewhere (KitFile::extension);
    ASSERT_TRUE (KitFile::write (kits::exampleKit ("Shared/Kit"), elsewhere.getFile()));
    browser.importKitFile (elsewhere.getFile());
    EXPECT_EQ (browser.getDialog(), nullptr);
    // The slash cannot stay in a file name, so \"Shared/Kit\" arrives as \"SharedKit\".
    const auto imported = KitFile::read (shelf.folders.userKits().getChildFile ("SharedKit.zabrokit"));
    ASSERT_TRUE (imported.kit.has_value()) << imported.error;
    EXPECT_EQ (imported.kit->values, kits::exampleKit().values);
    EXPECT_TRUE (listed (editor->getPresetBox()).contains ("SharedKit"));

    // The right format entry takes the text past the first check, so the missing version is what
    // gets it refused.
    elsewhere.getFile().replaceWithText ("{ \"format\": \"OSK ZABRO kit\" }");
    browser.importKitFile (elsewhere.getFile());
    ASSERT_NE (browser.getDialog(), nullptr);
    EXPECT_EQ (browser.getDialog()->getMessage(), elsewhere.getFile().getFileName() + " was not imported: the kit has no valid version");
    // The three files are \"Mine\", \"Zed\" and \"SharedKit\": the refused import has left nothing
    // behind.
    EXPECT_EQ (shelf.folders.userKits().getNumberOfChildFiles (juce::File::findFiles), 3);
}
