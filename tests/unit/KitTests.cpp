/*
 * Checks kits at three levels: their text and file form, the folders that hold them, and their
 * effect on a processor. The KitFile tests write a kit, read it back and compare, then spoil one
 * thing at a time and expect a message of one line. The KitFolder and KitLocations tests use
 * ScopedKitFolders to work in folders of their own, and cover names, order, replacing and the
 * search path. The ProcessorKits tests load, capture and restore kits through the model and watch
 * what a host is told. Success shows as an empty error text or as a kit that is present.
 */
#include "state/KitFile.h"
#include "state/KitFolder.h"
#include "state/KitLocations.h"
#include "PatternExamples.h"
#include "ProcessorTestSupport.h"
#include "state/PatternFile.h"

#include "../support/KitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The reference-counted pointer keeps the object alive after the parsed value, a temporary, is
    // gone.
    juce::DynamicObject::Ptr documentOf (const Kit& kit)
    {
        return juce::JSON::parse (KitFile::toText (kit)).getDynamicObject();
    }

    juce::String textOf (const juce::DynamicObject::Ptr& document)
    {
        return juce::JSON::toString (juce::var (document.get()));
    }

    // The document must have a \"parameters\" object, as nothing is checked here. The reference is
    // good only while the document still holds that object.
    juce::DynamicObject& parametersOf (const juce::DynamicObject::Ptr& document)
    {
        return *document->getProperty ("parameters").getDynamicObject();
    }

    // Records the order in which a host hears of changes.
    struct ChangeRecorder : juce::AudioProcessorListener
    {
        // One entry for each call, such as \"begin 0\", \"value 0\" or \"end 0\", so a test can
        // compare the order across parameters.
        std::vector<juce::String> events;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ("value " + juce::String (index)); }
        // Has to be overridden because the listener declares it pure virtual; these changes are
        // left out of the record.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ("end " + juce::String (index)); }
    };

    // Patterns of version 2 whose first kick step has the nudge given.
    PatternSet withNudge (int nudge)
    {
        // The nudge goes in unchecked, so a value outside the range can be handed to the reader on
        // purpose.
        auto set = PatternExamples::everyFeature();
        set.patterns[0].steps[Drum::kick][0].nudge = nudge;
        return set;
    }

    // Takes the way a host takes: the state is saved as bytes and then read back as a tree, so the
    // test sees what is really stored.
    juce::ValueTree stateTree (ZabroProcessor& processor)
    {
        const auto bytes = savedState (processor);
        return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    }
}

TEST (KitFile, EveryParameterAndThePatternsSurviveTheTextAndTheFile)
{
    const kits::ScopedKitFolders folders;
    // Names beyond 16 bits a character, which JSON writes as surrogate pairs, too.
    for (const bool withPatterns : { true, false })
    {
        // fromUTF8 is needed because a JUCE string made directly from a char pointer expects plain
        // ASCII.
        const auto kit = kits::exampleKit (juce::String::fromUTF8 ("Round Trip \xf0\x9f\xa5\x81 Caf\xc3\xa9"), withPatterns);
        const auto fromText = KitFile::fromText (KitFile::toText (kit));
        ASSERT_TRUE (fromText.kit.has_value()) << fromText.error;
        EXPECT_TRUE (*fromText.kit == kit);

        const auto file = folders.userKits().getChildFile ("Round Trip.zabrokit");
        // The file is written directly and not through a KitFolder, so the test has to make the
        // folder first.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (KitFile::write (kit, file));
        const auto fromFile = KitFile::read (file);
        ASSERT_TRUE (fromFile.kit.has_value()) << fromFile.error;
        EXPECT_TRUE (*fromFile.kit == kit);
    }

    // Values are written as short as they read back: a knob at 0.8 says 0.8.
    auto kit = kits::exampleKit ("Short", false);
    // As a double, 0.8f is about 0.800000012. The comma in the expected text makes sure that no
    // further digits follow 0.8.
    kit.values[0] = 0.8f;
    kit.values.back() = -6.0f;
    const auto text = KitFile::toText (kit);
    EXPECT_TRUE (text.contains ("\"kick_level\": 0.8,")) << text;
    EXPECT_TRUE (text.contains ("\"volume\": -6.0")) << text;
    EXPECT_TRUE (text.contains ("\"format\": \"OSK ZABRO kit\"") && text.contains ("\"version\": 1"));
}

// Patterns of version 2 with their songs, the densest a file is written for
// among them, in the kit's text and file.
TEST (KitFile, Version2PatternsSurviveTheTextAndTheFile)
{
    const kits::ScopedKitFolders folders;
    const auto file = folders.userKits().getChildFile ("Version 2.zabrokit");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    for (const auto& patterns : { PatternExamples::everyFeature(), PatternExamples::densest() })
    {
        auto kit = kits::exampleKit ("Version 2");
        kit.patterns = patterns;
        const auto text = KitFile::toText (kit);
        // This version 2 belongs to the patterns inside the kit. The kit's own version is still 1,
        // since the reader refuses a kit of version 2, as the cases of the next test show.
        EXPECT_TRUE (text.contains ("\"version\": 2,") && text.contains ("\"song\": ["));
        const auto fromText = KitFile::fromText (text);
        ASSERT_TRUE (fromText.kit.has_value()) << fromText.error;
        EXPECT_TRUE (*fromText.kit == kit);

        ASSERT_TRUE (KitFile::write (kit, file));
        const auto fromFile = KitFile::read (file);
        ASSERT_TRUE (fromFile.kit.has_value()) << fromFile.error;
        EXPECT_TRUE (*fromFile.kit == kit);
    }
}

TEST (KitFile, BadKitsAreRefusedWithOneLineAndNothingIsClamped)
{
    const auto good = documentOf (kits::exampleKit());

    // The error is the beginning of the expected message, not necessarily all of it. The text is a
    // function, so a case is built only when its turn comes.
    struct Case
    {
        const char* what;
        std::function<juce::String()> text;
        const char* error;
    };

    // Returns a function that copies the good document by writing and parsing it, changes the copy
    // and gives back its text. No case sees the changes of another. The change is captured by
    // value because the returned function outlives this call, while the good document, captured by
    // reference, lasts as long as the test.
    const auto changed = [&good] (std::function<void (juce::DynamicObject&)> change)
    {
        return [&good, change]
        {
            juce::DynamicObject::Ptr copy = juce::JSON::parse (textOf (good)).getDynamicObject();
            change (*copy);
            return textOf (copy);
        };
    };
    const auto withParameter = [&changed] (const juce::String& id, juce::var value)
    {
        return changed ([id, value] (juce::DynamicObject& document) { parametersOf (&document).setProperty (id, value); });
    };

    // Each case breaks one rule, several of them by the smallest step: a name of 65 characters
    // where 64 are allowed, pattern 8 where 7 is the last, a nudge of 13 where 12 is the limit. A
    // level of 1.0001 must be refused and not pulled down to 1. Messages that quote an unknown
    // name escape its line breaks and cut it short, so the text of a file cannot break or flood
    // the line shown.
    const Case cases[] {
        { "a pattern file", [] { return PatternFile::toText (*kits::exampleKit().patterns); }, "not an OSK ZABRO kit" },
        { "no JSON", [] { return juce::String ("kit"); }, "not an OSK ZABRO kit (" },
        { "a newer version", changed ([] (auto& d) { d.setProperty ("version", 2); }), "the kit's version 2 is newer than this version of OSK ZABRO reads (1)" },
        { "no version", changed ([] (auto& d) { d.removeProperty ("version"); }), "the kit has no valid version" },
        { "an empty name", changed ([] (auto& d) { d.setProperty ("name", "  "); }), "name must be a text of 1 to 64 characters" },
        { "a name with a lone surrogate", changed ([] (auto& d) { d.setProperty ("name", juce::String::charToString (0xd83e)); }),
          "name must be a text of 1 to 64 characters" },
        { "a name too long", changed ([] (auto& d) { d.setProperty ("name", juce::String::repeatedString ("x", 65)); }), "name must be a text of 1 to 64 characters" },
        { "an unknown entry", changed ([] (auto& d) { d.setProperty ("colour", "red"); }), "unknown entry \"colour\"" },
        { "no parameters", changed ([] (auto& d) { d.removeProperty ("parameters"); }), "parameters must be an object of every parameter's value" },
        { "a parameter missing", changed ([] (auto& d) { parametersOf (&d).removeProperty ("tom_decay"); }), "parameter \"tom_decay\" is missing" },
        { "an unknown parameter", withParameter ("cowbell_level", 0.5), "unknown parameter \"cowbell_level\"" },
        { "an unknown parameter with a line break", withParameter ("snare_\r\nlevel", 0.5), "unknown parameter \"snare_\\u000d\\u000alevel\"" },
        { "an unknown parameter too long to show", withParameter (juce::String::repeatedString ("x", 50), 0.5),
          "unknown parameter \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\"" },
        { "a level above 1", withParameter ("snare_level", 1.0001), "parameter \"snare_level\" must be a number from 0 to 1" },
        { "a tune below 0", withParameter ("kick_tune", -0.01), "parameter \"kick_tune\" must be a number from 0 to 1" },
        { "a volume above 6 dB", withParameter ("volume", 6.5), "parameter \"volume\" must be a number from -60 to 6" },
        { "a value as text", withParameter ("drive", "0.5"), "parameter \"drive\" must be a number from 0 to 1" },
        { "a value that is no number", withParameter ("drive", juce::var()), "parameter \"drive\" must be a number from 0 to 1" },
        { "patterns a pattern file refuses", changed ([] (auto& d) { d.getProperty ("patterns").getDynamicObject()->setProperty ("tempo", 400); }),
          "patterns: tempo must be a number from 30 to 300 (beats per minute)" },
        { "a pattern past H", changed ([] (auto& d) { d.setProperty ("pattern", 8); }), "pattern must be a whole number from 0 to 7" },
        { "a pattern without patterns", changed ([] (auto& d) { d.removeProperty ("patterns"); }), "a pattern is chosen, but the kit has no patterns" },
        { "nesting deeper than a kit's", [] { return juce::String ("{\"format\": \"OSK ZABRO kit\", \"name\": [[[[[[1]]]]]]}"); }, "not an OSK ZABRO kit (nested too deeply)" },
        { "patterns with a value out of its range", changed ([] (auto& d) { d.setProperty ("patterns", PatternFile::toJson (withNudge (13))); }),
          "patterns: pattern A: kick: nudge of step 1 must be a whole number from -12 to 12" },
    };

    for (const auto& testCase : cases)
    {
        const auto read = KitFile::fromText (testCase.text());
        EXPECT_FALSE (read.kit.has_value()) << testCase.what;
        // Only the start is compared, since the message for text that is no JSON goes on with
        // details after the bracket.
        EXPECT_TRUE (read.error.startsWith (testCase.error)) << testCase.what << ": " << read.error;
        EXPECT_FALSE (read.error.containsAnyOf ("\r\n")) << testCase.what;
    }

    // Puts the digits in front of the value already there, making one very long number. It is done
    // on the text because a number held in a parsed document would not keep such a spelling.
    const auto longNumber = textOf (good).replace ("\"drive\": ", "\"drive\": 1000000000000000000000");
    EXPECT_EQ (KitFile::fromText (longNumber).error, "a number has more digits than a kit's values can have");
}

TEST (KitFile, OversizedUnreadableAndMissingFilesAreRefused)
{
    const kits::ScopedKitFolders folders;
    const auto folder = folders.userKits();
    ASSERT_TRUE (folder.createDirectory());

    const auto large = folder.getChildFile ("large.zabrokit");
    // Blanks after a JSON text do no harm to it, so the size alone is the reason to refuse this
    // file. The 272 * 1024 blanks fill the limit by themselves and the kit's text goes beyond it.
    large.replaceWithText (KitFile::toText (kits::exampleKit()) + juce::String::repeatedString (" ", 272 * 1024));
    EXPECT_EQ (KitFile::read (large).error, "the file is larger than a kit can be (272 KiB)");

    const auto binary = folder.getChildFile ("binary.zabrokit");
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. As an array of single characters it
    // has no terminator, so sizeof gives exactly the six bytes to write.
    const char bytes[] { '{', '"', '\xff', '\xfe', '"', '}' };
    binary.replaceWithData (bytes, sizeof (bytes));
    EXPECT_EQ (KitFile::read (binary).error, "not an OSK ZABRO kit (not UTF-8 text)");

    EXPECT_TRUE (KitFile::read (folder.getChildFile ("missing.zabrokit")).error.startsWith ("no such file: "));
}

TEST (KitFolder, SavesOverRenamesAndDeletesInItsFolder)
{
    const kits::ScopedKitFolders folders;
    const KitFolder folder (KitLocations::userFolder());
    EXPECT_EQ (folder.getFolder(), folders.userKits());
    // Neither making a KitFolder nor listing its kits creates the folder, and a missing folder
    // lists as empty.
    EXPECT_FALSE (folder.getFolder().exists());
    EXPECT_TRUE (folder.kits().empty());

    // The first save makes the folder; the file is named after the kit.
    auto kit = kits::exampleKit ("Boom 10");
    ASSERT_EQ (folder.save (kit), "");
    ASSERT_EQ (folder.save (kits::exampleKit ("Boom 9", false)), "");
    ASSERT_EQ (folder.save (kits::exampleKit ("alpha", false)), "");
    const auto file = folders.userKits().getChildFile ("Boom 10.zabrokit");
    ASSERT_TRUE (file.existsAsFile());

    std::vector<juce::String> names;
    for (const auto& entry : folder.kits())
        names.push_back (entry.name);
    // The order ignores case and compares numbers by value. Plain character order would give
    // \"Boom 10\", \"Boom 9\", \"alpha\".
    EXPECT_EQ (names, (std::vector<juce::String> { "alpha", "Boom 9", "Boom 10" }));

    // Saving over replaces the kit whole, leaving no temporary file behind.
    kit.values[3] = 0.25f;
    kit.patterns.reset();
    ASSERT_EQ (folder.save (kit), "");
    EXPECT_TRUE (*KitFile::read (file).kit == kit);
    EXPECT_EQ (folders.userKits().getNumberOfChildFiles (juce::File::findFiles), 3);

    // Renaming moves the file and the name inside it; a taken name is refused.
    EXPECT_EQ (folder.rename ("Boom 10", "alpha"), "a kit named \"alpha\" already exists");
    // Renaming a kit to its own name succeeds and must leave the file in place; it does not count
    // as a taken name.
    EXPECT_EQ (folder.rename ("alpha", "alpha"), "");
    EXPECT_TRUE (folder.contains ("alpha"));
    ASSERT_EQ (folder.rename ("Boom 10", "Big Boom"), "");
    // This variable still holds the old path, so it shows that the file was moved and not copied.
    EXPECT_FALSE (file.exists());
    const auto renamed = KitFile::read (folders.userKits().getChildFile ("Big Boom.zabrokit"));
    ASSERT_TRUE (renamed.kit.has_value()) << renamed.error;
    EXPECT_EQ (renamed.kit->name, "Big Boom");
    EXPECT_EQ (renamed.kit->values, kit.values);

    ASSERT_EQ (folder.remove ("Big Boom"), "");
    EXPECT_FALSE (folder.contains ("Big Boom"));
    // Removing a kit that is not there gives a message and leaves the other two alone.
    EXPECT_EQ (folder.remove ("Big Boom"), "no kit named \"Big Boom\"");
    EXPECT_EQ (folder.kits().size(), 2u);
}

TEST (KitFolder, NamesBecomeFileNamesThatStayInTheFolder)
{
    const kits::ScopedKitFolders folders;
    const KitFolder folder (folders.userKits());

    // Pairs of the name typed and the name kept. Outer blanks, path separators and characters such
    // as the colon and the asterisk are dropped, and \"../../escape\" loses its leading dots as
    // well. A name made only of dots ends up empty.
    const std::pair<const char*, const char*> names[] {
        { "Dusty Boom", "Dusty Boom" },
        { "  spaced  ", "spaced" },
        { "../../escape", "escape" },
        { "a/b\\c:d*e?f", "abcdef" },
        { "...", "" },
        { "", "" },
    };
    for (const auto& [typed, kept] : names)
        EXPECT_EQ (KitFolder::legalName (typed), kept) << typed;

    // Whatever is typed, the kit lands in the folder itself.
    ASSERT_EQ (folder.save (kits::exampleKit ("../../escape", false)), "");
    EXPECT_TRUE (folders.userKits().getChildFile ("escape.zabrokit").existsAsFile());
    // The name inside the file is the legal one too, so the file and its contents agree.
    EXPECT_EQ (KitFile::read (folders.userKits().getChildFile ("escape.zabrokit")).kit->name, "escape");
    // Nothing is left of this name, so save refuses it and the folder still holds one file.
    EXPECT_EQ (folder.save (kits::exampleKit ("...", false)), "a kit needs a name with a letter or a digit");
    EXPECT_EQ (folders.userKits().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (KitLocations, UserAndExampleFoldersFollowTheXdgDataFolders)
{
    const kits::ScopedKitFolders folders;
    EXPECT_EQ (KitLocations::userFolder(), folders.userKits());
    EXPECT_EQ (KitLocations::exampleFolders().getFirst(), folders.userKits().getSiblingFile ("example-kits"));
    EXPECT_TRUE (KitLocations::exampleFolders().contains (folders.exampleKits()));

    // Unset or relative, the variables give the defaults.
    setenv ("XDG_DATA_HOME", "relative/path", 1);
    unsetenv ("XDG_DATA_DIRS");
    EXPECT_EQ (KitLocations::userFolder(), juce::File ("~/.local/share/osk-zabro/kits"));
    EXPECT_TRUE (KitLocations::exampleFolders().contains (juce::File ("/usr/share/osk-zabro/example-kits")));
    EXPECT_TRUE (KitLocations::exampleFolders().contains (juce::File ("/usr/local/share/osk-zabro/example-kits")));

    // A name in both the user's folder and an example folder is listed once, the user's.
    const kits::ScopedKitFolders again;
    ASSERT_EQ (KitFolder (again.userKits()).save (kits::exampleKit ("Same", false)), "");
    ASSERT_EQ (KitFolder (again.exampleKits()).save (kits::exampleKit ("Same", true)), "");
    ASSERT_EQ (KitFolder (again.exampleKits()).save (kits::exampleKit ("Other", true)), "");
    const auto all = KitFolder::kitsOf (KitLocations::allFolders());
    // Three files were saved but two kits are listed. \"Other\" sorts first, which puts \"Same\"
    // at index 1. ASSERT is used because that entry is read next.
    ASSERT_EQ (all.size(), 2u);
    EXPECT_EQ (all[1].name, "Same");
    EXPECT_EQ (all[1].file.getParentDirectory(), again.userKits());
}

TEST (ProcessorKits, ALoadedKitIsOneUndoableChangeOfEveryParameter)
{
    ZabroProcessor processor;
    ChangeRecorder recorder;
    processor.addListener (&recorder);

    const auto kit = kits::exampleKit();
    processor.getModel().loadKit (kit, false);
    // Detached before the second load further down, so the record covers one load only. The
    // recorder is also destroyed before the processor, which must not be left with a pointer to
    // it.
    processor.removeListener (&recorder);

    // Every gesture opens before the first value and closes after the last.
    ASSERT_EQ (recorder.events.size(), 3u * Params::numParameters);
    for (int i = 0; i < Params::numParameters; ++i)
    {
        EXPECT_EQ (recorder.events[static_cast<size_t> (i)], "begin " + juce::String (i));
        EXPECT_EQ (recorder.events[static_cast<size_t> (Params::numParameters + i)], "value " + juce::String (i));
        EXPECT_EQ (recorder.events[static_cast<size_t> (2 * Params::numParameters + i)], "end " + juce::String (i));
    }

    EXPECT_TRUE (kits::sameSound (processor.getModel().captureKit ({}, false).values, kit.values));

    // The patterns stay unless asked for.
    EXPECT_TRUE (processor.getModel().drumMachine().isFresh());
    // The second argument decides whether the patterns are loaded. The first call passed false,
    // and the machine was still fresh after it.
    processor.getModel().loadKit (kit, true);
    EXPECT_TRUE (processor.getModel().drumMachine().snapshot() == *kit.patterns);
    EXPECT_EQ (processor.getModel().drumMachine().sequencer().selectedPattern(), kit.pattern);

    // What is captured loads back as the same sound.
    const auto captured = processor.getModel().captureKit ("Captured", true);
    // A new processor has none of the first one's settings, so what matches afterwards came
    // through the captured kit.
    ZabroProcessor other;
    other.getModel().loadKit (captured, true);
    EXPECT_EQ (allPlainValues (other), allPlainValues (processor));
    EXPECT_TRUE (other.getModel().captureKit ("Captured", true) == captured);
}

TEST (ProcessorKits, TheStateNamesALoadedKitUntilAProgramIsChosen)
{
    const kits::ScopedKitFolders folders;
    ZabroProcessor processor;
    // Taken before any kit is loaded, for the end of the test, where it must clear a name.
    const auto freshState = savedState (processor);
    EXPECT_FALSE (stateTree (processor).hasProperty ("kit"));
    EXPECT_EQ (processor.getModel().kitName(), "");

    const auto kit = kits::exampleKit ("Kept");
    // The kit has to be on disk, because the second instance receives only the name in its state
    // and needs the file to tell whether the sound differs.
    ASSERT_EQ (KitFolder (folders.userKits()).save (kit), "");
    processor.getModel().loadKit (kit, false);
    EXPECT_EQ (processor.getModel().kitName(), "Kept");
    EXPECT_FALSE (processor.getModel().kitDiffers());
    // Changing one parameter makes the kit differ, but the name stays loaded and is still written
    // to the state.
    setPlainValue (processor, "snare_tune", 0.9f);
    EXPECT_TRUE (processor.getModel().kitDiffers());
    EXPECT_EQ (stateTree (processor)["kit"].toString(), "Kept");

    // A second instance restores the name, and compares with the kit's file.
    ZabroProcessor restored;
    const auto state = savedState (processor);
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored.getModel().kitName(), "Kept");
    EXPECT_TRUE (restored.getModel().kitDiffers());
    EXPECT_EQ (allPlainValues (restored), allPlainValues (processor));

    // A name no kit can have is not taken from a state.
    auto tree = stateTree (processor);
    // One character more than a kit's name may have. The tree is otherwise a normal state, so only
    // the name can be turned down.
    tree.setProperty ("kit", juce::String::repeatedString ("k", KitFile::maximumNameLength + 1), nullptr);
    juce::MemoryBlock longName;
    juce::MemoryOutputStream stream (longName, false);
    tree.writeToStream (stream);
    // Trims the memory block to the bytes written. The stream may have made it larger, and its
    // size is passed on in the next call.
    stream.flush();
    restored.setStateInformation (longName.getData(), static_cast<int> (longName.getSize()));
    // The instance was called \"Kept\" until now, so an empty name shows that the old one was
    // cleared and not simply left.
    EXPECT_EQ (restored.getModel().kitName(), "");

    // A program chosen, or a state without a kit, leaves no name behind.
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored.getModel().kitName(), "Kept");
    restored.setCurrentProgram (1);
    EXPECT_EQ (restored.getModel().kitName(), "");
    // The fresh state has no \"kit\" entry. Restoring it must clear the name this processor still
    // has, and the next saved state must leave the entry out again.
    processor.setStateInformation (freshState.getData(), static_cast<int> (freshState.getSize()));
    EXPECT_EQ (processor.getModel().kitName(), "");
    EXPECT_FALSE (stateTree (processor).hasProperty ("kit"));
}
