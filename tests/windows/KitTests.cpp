// Kits on Windows, run under Wine in the run's own prefix: where the user's
// kits and the example kits are kept, a kit saved, listed, read back,
// replaced, renamed and deleted on the file system's real paths under names
// beyond ASCII, a refused kit's reason, and the name a saved state keeps.
#include "state/KitFile.h"
#include "state/KitFolder.h"
#include "state/KitLocations.h"
#include "PluginProcessor.h"
#include "WineFiles.h"

#include <gtest/gtest.h>

namespace
{
    // Names whose files Windows keeps in UTF-16 and Wine in UTF-8: a letter
    // of Windows' Western code page, letters beyond it, and a character
    // beyond 16 bits (a surrogate pair in UTF-16).
    struct KitName
    {
        juce::String name;
        friend std::ostream& operator<< (std::ostream& out, const KitName& each) { return out << each.name; }
    };

    const KitName kitNames[] {
        { juce::CharPointer_UTF8 ("Caf\xc3\xa9 Boom") },
        { juce::CharPointer_UTF8 ("\xc5\x81\xc3\xb3\x64\xc5\xba 808") },
        { juce::CharPointer_UTF8 ("Boom \xf0\x9f\xa5\x81") },
    };

    // A name and the same in capitals, which Windows takes for the same file.
    struct Capitals
    {
        juce::String name, inCapitals;
        friend std::ostream& operator<< (std::ostream& out, const Capitals& each) { return out << each.name << " to " << each.inCapitals; }
    };

    const Capitals capitals[] {
        { "Dusty Boom", "DUSTY BOOM" },
        { juce::CharPointer_UTF8 ("Caf\xc3\xa9 Boom"), juce::CharPointer_UTF8 ("CAF\xc3\x89 BOOM") },
        { juce::CharPointer_UTF8 ("\xc5\x81\xc3\xb3\x64\xc5\xba 808"), juce::CharPointer_UTF8 ("\xc5\x81\xc3\x93\x44\xc5\xb9 808") },
    };

    template <typename Case>
    std::string caseName (const ::testing::TestParamInfo<Case>& each)
    {
        return "Name" + std::to_string (each.index);
    }

    // Every parameter away from its default, at values a float does not
    // hold exactly, and patterns of several lengths with steps in every state.
    Kit richKit (const juce::String& name)
    {
        Kit kit;
        kit.name = name;
        for (int index = 0; index < Params::numParameters; ++index)
        {
            const auto range = Params::rangeOf (Params::ids()[index]);
            kit.values[static_cast<size_t> (index)] = range.start + (range.end - range.start) * static_cast<float> (index + 1) / 29.0f;
        }

        PatternSet set;
        set.tempo = 97.3;
        set.swing = 0.61;
        for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
        {
            auto& each = set.patterns[static_cast<size_t> (pattern)];
            each.length = 1 + (pattern * 5) % PatternBank::defaultLength;
            for (int voice = 0; voice < Drum::numVoices; ++voice)
                for (int step = 0; step < PatternBank::defaultLength; ++step)
                    each.steps[static_cast<size_t> (voice)][static_cast<size_t> (step)]
                        = std::array { Step::off(), Step::on(), Step::accent() }[static_cast<size_t> ((pattern + voice * 3 + step * 7) % 3)];
        }
        kit.patterns = set;
        kit.pattern = 5;
        return kit;
    }

    juce::StringArray namesIn (const std::vector<KitFolder::Entry>& entries)
    {
        juce::StringArray names;
        for (const auto& entry : entries)
            names.add (entry.name);
        return names;
    }

    std::string quoted (const juce::StringArray& names)
    {
        return ("\"" + names.joinIntoString ("\", \"") + "\"").toStdString();
    }

    // A change to a kit folder made, or the reason it was refused as the failure.
    ::testing::AssertionResult made (const juce::String& refusal)
    {
        if (refusal.isNotEmpty())
            return ::testing::AssertionFailure() << "refused: " << refusal;
        return ::testing::AssertionSuccess();
    }

    std::string codePoints (const juce::String& text)
    {
        juce::String points;
        for (const auto c : text)
            points << "U+" << juce::String::toHexString (static_cast<int> (c)).toUpperCase().paddedLeft ('0', 4) << " ";
        return points.trimEnd().toStdString();
    }

    // The kit read from a file, or the reason it was refused as the failure.
    ::testing::AssertionResult readsAs (const juce::File& file, const Kit& expected)
    {
        const auto read = KitFile::read (file);
        if (! read.kit.has_value())
            return ::testing::AssertionFailure() << file.getFullPathName() << " is refused: " << read.error;
        if (read.kit->name != expected.name)
            return ::testing::AssertionFailure() << file.getFullPathName() << " holds the name " << codePoints (read.kit->name)
                                                 << " instead of " << codePoints (expected.name);
        if (! (*read.kit == expected))
            return ::testing::AssertionFailure() << file.getFullPathName() << " reads as\n" << KitFile::toText (*read.kit)
                                                 << "instead of\n" << KitFile::toText (expected);
        return ::testing::AssertionSuccess();
    }

    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    juce::String environment (const char* name)
    {
        return juce::SystemStats::getEnvironmentVariable (name, {});
    }

    // The user's kit folder, missing in a prefix where no kit was saved yet,
    // and removed again with whatever of its path a test made.
    class UserKitFolder : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_FALSE (folder.getFolder().exists())
                << folder.getFolder().getFullPathName() << " is there before a kit was saved in this run's Wine prefix";
            firstMade = folder.getFolder();
            while (! firstMade.getParentDirectory().exists())
                firstMade = firstMade.getParentDirectory();
        }

        void TearDown() override
        {
            if (firstMade != juce::File())
                firstMade.deleteRecursively();
        }

        const KitFolder folder { KitLocations::userFolder() };

    private:
        juce::File firstMade;       // the outermost folder of the path that was missing
    };
}

// KitLocations, against the folders the Windows process is given.
TEST (KitFolders, AreInTheAppDataAndTheProgramDataOfThePrefix)
{
    const auto prefix = environment ("WINEPREFIX");
    ASSERT_TRUE (prefix.startsWith ("/")) << "the test runs under Wine, with WINEPREFIX set: \"" << prefix << "\"";

    const auto examples = KitLocations::exampleFolders();
    ASSERT_EQ (examples.size(), 1);
    const auto all = KitLocations::allFolders();
    ASSERT_EQ (all.size(), 2);
    EXPECT_EQ (all[0], KitLocations::userFolder());
    EXPECT_EQ (all[1], examples[0]);

    const struct
    {
        const char* what;
        juce::File folder;
        const char* variable;
        const char* below;
    } cases[] {
        { "the user's kits", KitLocations::userFolder(), "APPDATA", "OSK Audio\\OSK ZABRO\\Kits" },
        { "the example kits", examples[0], "ProgramData", "OSK Audio\\OSK ZABRO\\Example Kits" },
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        const auto base = environment (each.variable);
        ASSERT_TRUE (juce::File::isAbsolutePath (base)) << "%" << each.variable << "% is \"" << base << "\"";
        EXPECT_TRUE (each.folder.getFullPathName().equalsIgnoreCase (base + "\\" + each.below))
            << each.folder.getFullPathName() << " is not in %" << each.variable << "% (" << base << ")";

        // The base folder is the prefix's own, on its drive C:.
        const auto unixBase = unixPathUnderWine (juce::File (base));
        EXPECT_TRUE (unixBase.startsWith (prefix + "/dosdevices/c:/") || unixBase.startsWith (prefix + "/drive_c/"))
            << "%" << each.variable << "% " << base << " is " << unixBase << " on the machine, not in the prefix " << prefix;
    }
}

class KitRoundTrip : public UserKitFolder, public ::testing::WithParamInterface<KitName> {};

// The user's folder made by the first save, the kit listed under its name,
// read back with every parameter and pattern, replaced, renamed and deleted,
// and its file on disk under its name in UTF-8.
TEST_P (KitRoundTrip, SavedListedReadReplacedRenamedAndDeleted)
{
    const auto name = GetParam().name;
    const auto kit = richKit (name);

    ASSERT_TRUE (made (folder.save (kit)));
    ASSERT_TRUE (folder.getFolder().isDirectory());

    const auto saved = folder.kits();
    ASSERT_EQ (namesIn (saved), juce::StringArray (name)) << quoted (namesIn (saved));
    EXPECT_EQ (saved[0].file, folder.getFolder().getChildFile (name + KitFile::extension));
    EXPECT_TRUE (folder.contains (name));
    EXPECT_TRUE (readsAs (saved[0].file, kit));
    EXPECT_TRUE (unixPathUnderWine (saved[0].file).endsWith ("/" + name + KitFile::extension))
        << "on disk: " << unixPathUnderWine (saved[0].file);

    // Replaced whole: other values, no patterns, and no file left beside it.
    auto replacement = kit;
    replacement.values.fill (0.25f);
    replacement.patterns.reset();
    replacement.pattern = 0;
    ASSERT_TRUE (made (folder.save (replacement)));
    ASSERT_EQ (namesIn (folder.kits()), juce::StringArray (name)) << quoted (namesIn (folder.kits()));
    EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE (readsAs (folder.fileOf (name), replacement));

    // Renamed: the file and the kit it holds take the new name.
    const auto newName = name + " II";
    ASSERT_TRUE (made (folder.rename (name, newName)));
    const auto renamed = folder.kits();
    ASSERT_EQ (namesIn (renamed), juce::StringArray (newName)) << quoted (namesIn (renamed));
    replacement.name = newName;
    EXPECT_TRUE (readsAs (renamed[0].file, replacement));

    EXPECT_TRUE (made (folder.remove (newName)));
    EXPECT_TRUE (folder.kits().empty()) << quoted (namesIn (folder.kits()));
    EXPECT_FALSE (folder.contains (newName));
    EXPECT_EQ (folder.remove (newName), "no kit named \"" + newName + "\"");
}

INSTANTIATE_TEST_SUITE_P (Names, KitRoundTrip, ::testing::ValuesIn (kitNames), caseName<KitName>);

class KitCapitals : public UserKitFolder, public ::testing::WithParamInterface<Capitals> {};

// Renamed to its own name in capitals, a kit is one file to Windows: the file
// and the kit it holds take the capitals, and no other kit is in the way.
TEST_P (KitCapitals, RenamedToItsNameInCapitals)
{
    auto kit = richKit (GetParam().name);
    ASSERT_TRUE (made (folder.save (kit)));

    const auto newName = GetParam().inCapitals;
    ASSERT_TRUE (made (folder.rename (kit.name, newName)));

    const auto renamed = folder.kits();
    ASSERT_EQ (namesIn (renamed), juce::StringArray (newName)) << quoted (namesIn (renamed));
    kit.name = newName;
    EXPECT_TRUE (readsAs (renamed[0].file, kit));
    EXPECT_TRUE (unixPathUnderWine (renamed[0].file).endsWith ("/" + newName + KitFile::extension))
        << "on disk: " << unixPathUnderWine (renamed[0].file);
}

INSTANTIATE_TEST_SUITE_P (Names, KitCapitals, ::testing::ValuesIn (capitals), caseName<Capitals>);

using KitRefusal = UserKitFolder;

// A kit file in the user's folder, as an editor on Windows might leave it,
// read whole or refused with the one line that says why.
TEST_F (KitRefusal, AFileReadOrRefusedWithItsReason)
{
    const auto name = kitNames[0].name;
    auto kit = richKit (name);
    kit.values.fill (0.5f);
    kit.values.back() = -6.5f;

    // The file as it is saved, and with edits of the kind a text editor makes.
    ASSERT_TRUE (folder.getFolder().createDirectory());
    const auto file = folder.fileOf (name);
    ASSERT_TRUE (KitFile::write (kit, file));
    const auto text = file.loadFileAsString();
    ASSERT_TRUE (text.contains ("\"kick_level\": 0.5,")) << text;
    ASSERT_TRUE (text.contains ("\"volume\": -6.5")) << text;
    ASSERT_TRUE (text.contains ("\"version\": 1,")) << text;

    // The name typed in as it is, in bytes of some encoding, instead of the
    // escapes the file was saved with.
    const auto withTypedName = [&text] (const char* typedName)
    {
        const juce::String nameEntry ("\"name\": ");
        const auto rest = text.fromFirstOccurrenceOf (nameEntry, false, false).fromFirstOccurrenceOf (",", true, false);
        auto bytes = bytesOf (text.upToFirstOccurrenceOf (nameEntry, true, false));
        bytes.append (typedName, std::strlen (typedName));
        bytes.append (rest.toRawUTF8(), rest.getNumBytesAsUTF8());
        return bytes;
    };

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        juce::String reason;          // empty: the kit is read
    } cases[] {
        { "Windows' line ends", bytesOf (text.replace ("\r\n", "\n").replace ("\n", "\r\n")), {} },
        { "the name in UTF-8", withTypedName ("\"Caf\xc3\xa9 Boom\""), {} },
        { "the name in Windows' Western code page", withTypedName ("\"Caf\xe9 Boom\""), "not an OSK ZABRO kit (not UTF-8 text)" },
        { "a level out of range", bytesOf (text.replace ("\"kick_level\": 0.5,", "\"kick_level\": 1.5,")),
          "parameter \"kick_level\" must be a number from 0 to 1" },
        { "the volume out of range", bytesOf (text.replace ("\"volume\": -6.5", "\"volume\": 6.5")),
          "parameter \"volume\" must be a number from -60 to 6" },
        { "a newer version", bytesOf (text.replace ("\"version\": 1,", "\"version\": 2,")),
          "the kit's version 2 is newer than this version of OSK ZABRO reads (1)" },
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        ASSERT_TRUE (file.replaceWithData (each.bytes.getData(), each.bytes.getSize()));
        ASSERT_EQ (namesIn (folder.kits()), juce::StringArray (name)) << quoted (namesIn (folder.kits()));

        const auto read = KitFile::read (file);
        EXPECT_EQ (read.error, each.reason);
        EXPECT_EQ (read.kit.has_value(), each.reason.isEmpty());
        if (read.kit.has_value())
        {
            EXPECT_EQ (*read.kit, kit) << KitFile::toText (*read.kit);
        }
    }
}

using KitState = UserKitFolder;

// The state names the loaded kit; restored in another instance, the name
// comes back and the kit's values are found again in the user's folder,
// so a change to a parameter shows.
TEST_F (KitState, NamesTheKitAndFindsItsValuesInTheUsersFolder)
{
    const auto name = kitNames[0].name;
    auto kit = richKit (name);
    kit.values.fill (0.25f);
    kit.values.back() = -12.0f;
    ASSERT_TRUE (made (folder.save (kit)));

    ZabroProcessor saved;
    saved.getModel().loadKit (kit, true);
    ASSERT_EQ (saved.getModel().kitName(), name);
    EXPECT_FALSE (saved.getModel().kitDiffers());

    juce::MemoryBlock state;
    saved.getStateInformation (state);

    ZabroProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored.getModel().kitName(), name);
    EXPECT_FALSE (restored.getModel().kitDiffers());

    auto* level = restored.apvts.getParameter (Params::ids()[0]);
    level->setValueNotifyingHost (level->convertTo0to1 (0.75f));
    EXPECT_TRUE (restored.getModel().kitDiffers()) << "the kit's values were not found in " << folder.getFolder().getFullPathName();
}
