#include "HostedPlugin.h"
#include "HostPlatform.h"
#include "ui/SequencerLayout.h"
#include "ui/StepProperty.h"

#include <gtest/gtest.h>

// The sequencer panel in the hosted editor, clicked through the window system
// as a user clicks: the header's switch opens it and the host's window grows
// to hold it, steps, pages, a row's length, the lane's values and a song
// clicked in it reach the saved state, and the switch closes it again.
namespace
{
    constexpr int editorWidth = 700, panelWidth = 560, height = 720;

    // Where the panel's parts lie in the host's window: right of the editor.
    const auto panel = SequencerLayout::compute ({ editorWidth, 0, panelWidth, height });

    // A voice's row of pattern A in the state the plug-in saves, as its
    // pattern file holds it (a string of steps, or an object with the steps
    // and the values beside them); void while the state has no patterns.
    juce::var savedRow (juce::AudioPluginInstance& plugin, const char* voice)
    {
        const auto bytes = host::componentState (plugin);
        const auto sequencer = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()).getChildWithName ("SEQUENCER");
        return juce::JSON::parse (sequencer["patterns"].toString())["patterns"][0][voice];
    }

    juce::ValueTree savedSequencer (juce::AudioPluginInstance& plugin)
    {
        const auto bytes = host::componentState (plugin);
        return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()).getChildWithName ("SEQUENCER");
    }

    // The song in the state's pattern text, its entries as their patterns
    // and repeats ("B2 C1"); empty while it has none.
    juce::String savedSong (juce::AudioPluginInstance& plugin)
    {
        juce::StringArray entries;
        const auto patterns = juce::JSON::parse (savedSequencer (plugin)["patterns"].toString());
        if (const auto* song = patterns["song"].getArray())
            for (const auto& entry : *song)
                entries.add (entry["pattern"].toString() + entry["repeats"].toString());
        return entries.joinIntoString (" ");
    }

    juce::String savedSteps (const juce::var& row)
    {
        return row.isString() ? row.toString() : row["steps"].toString();
    }

    // A step's value in one of the row's arrays, or the given one where the
    // row has no such array.
    int savedValue (const juce::var& row, const char* array, int index, int absent)
    {
        const auto* values = row[array].getArray();
        return values != nullptr && index < values->size() ? static_cast<int> ((*values)[index]) : absent;
    }

    bool hasSize (const juce::Component& component, int width)
    {
        return component.getWidth() == width && component.getHeight() == height;
    }

    bool clickCentre (const host::EditorWindow& window, juce::Rectangle<int> area)
    {
        return clickAt (window.nativeWindow(), area.getCentreX(), area.getCentreY());
    }

    std::vector<std::uint32_t> pixelsOf (const host::EditorWindow& window, juce::Rectangle<int> area)
    {
        return readPixels (window.nativeWindow(), area.getX(), area.getY(), area.getWidth(), area.getHeight());
    }

    // Whether a slot of the song's list shows an entry (its box and its text)
    // rather than the panel's plain background.
    bool showsAnEntry (const host::EditorWindow& window, juce::Rectangle<int> slot)
    {
        return countDistinctColours (window.nativeWindow(), slot.getX(), slot.getY(), slot.getWidth(), slot.getHeight()) > 4;
    }

    bool isBlank (const host::EditorWindow& window, juce::Rectangle<int> slot)
    {
        return countDistinctColours (window.nativeWindow(), slot.getX(), slot.getY(), slot.getWidth(), slot.getHeight()) == 1;
    }

    // Opens the panel from the header's switch and waits until the host's
    // window holds it and it is drawn.
    ::testing::AssertionResult openPanel (const host::EditorWindow& window, juce::AudioProcessorEditor& editor)
    {
        if (! window.waitUntilDrawn() || ! hasSize (window, editorWidth))
            return ::testing::AssertionFailure() << "the editor was not drawn at " << editorWidth << " x " << height;
        if (! window.clickSequencerSwitch())
            return ::testing::AssertionFailure() << "the sequencer switch could not be clicked";
        if (! host::pumpUntil ([&] { return hasSize (editor, editorWidth + panelWidth) && hasSize (window, editorWidth + panelWidth); },
                               std::chrono::seconds (30)))
            return ::testing::AssertionFailure() << "the window did not grow: " << editor.getWidth() << " x " << editor.getHeight();
        if (! host::pumpUntil ([&] { return countDistinctColours (window.nativeWindow(), editorWidth, 0, panelWidth, height) > 20; },
                               std::chrono::seconds (30)))
            return ::testing::AssertionFailure() << "the panel was not drawn";
        return ::testing::AssertionSuccess();
    }
}

TEST (HostEditor, SequencerPanelOpensFromTheHeaderAndTheWindowFollows)
{
    const auto plugin = host::createPreparedInstance();
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    {
        const host::EditorWindow window (*editor);
        ASSERT_TRUE (openPanel (window, *editor));

        ASSERT_TRUE (clickCentre (window, SequencerLayout::cell (panel.grid, 0, 0)));
        EXPECT_TRUE (host::pumpUntil ([&] { return savedSteps (savedRow (*plugin, "kick")).startsWith ("x"); }, std::chrono::seconds (30)))
            << juce::JSON::toString (savedRow (*plugin, "kick"));

        ASSERT_TRUE (window.clickSequencerSwitch());
        EXPECT_TRUE (host::pumpUntil ([&] { return hasSize (*editor, editorWidth) && hasSize (window, editorWidth); }, std::chrono::seconds (30)))
            << editor->getWidth() << " x " << editor->getHeight();
    }

    editor.reset();
    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);
}

// A step clicked and the pattern cleared, each undone and redone with the
// panel's UNDO and REDO, as the saved state shows.
TEST (HostEditor, UndoAndRedoOfAStepAndAClearReachTheSavedState)
{
    const auto plugin = host::createPreparedInstance();
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    {
        const host::EditorWindow window (*editor);
        ASSERT_TRUE (openPanel (window, *editor));
        const auto kick = [&plugin] { return savedSteps (savedRow (*plugin, "kick")).substring (0, 8); };
        const auto reaches = [&] (juce::Rectangle<int> area, const char* steps)
        {
            return clickCentre (window, area) && host::pumpUntil ([&] { return kick() == steps; }, std::chrono::seconds (30));
        };

        ASSERT_TRUE (reaches (SequencerLayout::cell (panel.grid, Drum::kick, 0), "x......."));
        ASSERT_TRUE (reaches (SequencerLayout::cell (panel.grid, Drum::kick, 4), "x...x...")) << kick();
        EXPECT_TRUE (reaches (panel.undoButton, "x.......")) << kick();
        EXPECT_TRUE (reaches (panel.redoButton, "x...x...")) << kick();
        EXPECT_TRUE (reaches (panel.clearButton, "........")) << kick();
        EXPECT_TRUE (reaches (panel.undoButton, "x...x...")) << kick();
        EXPECT_TRUE (reaches (panel.redoButton, "........")) << kick();
    }

    editor.reset();
    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);
}

// The snare's row made two steps longer than the pattern with its length
// box's right end, the second page shown by its button, a step clicked on
// it, and the row chosen by its name and given values in the lane's RATCHET
// (the column's top: 4) and CHANCE (its middle: about half) tabs.
TEST (HostEditor, ARowLengthAPageAndTheLaneSetByClicksReachTheSavedState)
{
    const auto plugin = host::createPreparedInstance();
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    {
        const host::EditorWindow window (*editor);
        ASSERT_TRUE (openPanel (window, *editor));
        const auto snare = [&plugin] { return savedRow (*plugin, "snare"); };
        const auto row = SequencerLayout::rowParts (panel.rowControls[Drum::snare]);
        const auto lane = SequencerLayout::laneParts (panel.lane);
        const auto laneColumn = SequencerLayout::column (lane.body, 1);

        for (int click = 0; click < 2; ++click)
            ASSERT_TRUE (clickCentre (window, row.lengthUp));
        ASSERT_TRUE (host::pumpUntil ([&] { return static_cast<int> (snare()["length"]) == 18; }, std::chrono::seconds (30)))
            << juce::JSON::toString (snare());

        ASSERT_TRUE (clickCentre (window, panel.pageButtons[1]));
        ASSERT_TRUE (clickCentre (window, SequencerLayout::cell (panel.grid, Drum::snare, 1)));
        EXPECT_TRUE (host::pumpUntil ([&] { return savedSteps (snare()).substring (17, 18) == "x"; }, std::chrono::seconds (30)))
            << juce::JSON::toString (snare());
        EXPECT_FALSE (savedSteps (snare()).substring (0, 17).containsAnyOf ("xX")) << "only step 18 is on";

        ASSERT_TRUE (clickCentre (window, row.name));
        ASSERT_TRUE (clickCentre (window, lane.tabs[StepProperty::ratchet]));
        ASSERT_TRUE (clickAt (window.nativeWindow(), laneColumn.getCentreX(), laneColumn.getY()));
        EXPECT_TRUE (host::pumpUntil ([&] { return savedValue (snare(), "ratchet", 17, 1) == 4; }, std::chrono::seconds (30)))
            << juce::JSON::toString (snare());

        ASSERT_TRUE (clickCentre (window, lane.tabs[StepProperty::chance]));
        ASSERT_TRUE (clickCentre (window, laneColumn));
        EXPECT_TRUE (host::pumpUntil ([&] {
                         const int chance = savedValue (snare(), "chance", 17, 100);
                         return chance > 40 && chance < 60;
                     }, std::chrono::seconds (30)))
            << juce::JSON::toString (snare());

        EXPECT_EQ (savedValue (snare(), "ratchet", 16, 1), 1) << "the lane set the clicked column's step alone";
        EXPECT_TRUE (savedRow (*plugin, "kick").isString() || savedRow (*plugin, "kick")["length"].isVoid())
            << "the kick's row still follows the pattern";
    }

    editor.reset();
    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);
}

// A song of two entries built by clicks: SONG (which adds the pattern shown,
// A, once), the entry's pattern stepped up to B and its repeats to 2, and an
// entry added after it (A again) stepped up to C. The list shows each click's
// effect as it comes, and the saved state holds the song with SONG on.
TEST (HostEditor, ASongBuiltByClicksReachesTheSavedState)
{
    const auto plugin = host::createPreparedInstance();
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    {
        const host::EditorWindow window (*editor);
        ASSERT_TRUE (openPanel (window, *editor));
        const auto strip = SequencerLayout::songParts (panel.song);
        const auto slots = SequencerLayout::songListParts (strip.list).slots;
        const auto waitFor = [] (auto&& condition) { return host::pumpUntil (condition, std::chrono::seconds (30)); };
        // Clicks the area and waits until the slot's drawing changes.
        const auto changes = [&] (juce::Rectangle<int> area, juce::Rectangle<int> slot)
        {
            const auto before = pixelsOf (window, slot);
            return ! before.empty() && clickCentre (window, area) && waitFor ([&] { return pixelsOf (window, slot) != before; });
        };

        ASSERT_TRUE (clickCentre (window, panel.songSwitch));
        ASSERT_TRUE (waitFor ([&] { return showsAnEntry (window, slots[0]) && isBlank (window, slots[1]); }))
            << "SONG gave the list its first entry";

        EXPECT_TRUE (changes (strip.patternUp, slots[0])) << "the pattern stepped up";
        EXPECT_TRUE (changes (strip.repeatsUp, slots[0])) << "the repeats stepped up";
        ASSERT_TRUE (clickCentre (window, strip.add));
        ASSERT_TRUE (waitFor ([&] { return showsAnEntry (window, slots[1]) && isBlank (window, slots[2]); }))
            << "an entry added after the first";
        EXPECT_TRUE (changes (strip.patternUp, slots[1]));
        EXPECT_TRUE (changes (strip.patternUp, slots[1]));

        // The state's pattern text holds the song, and its SEQUENCER child SONG.
        EXPECT_TRUE (waitFor ([&] { return savedSong (*plugin) == "B2 C1" && static_cast<int> (savedSequencer (*plugin)["song"]) == 1; }))
            << "song \"" << savedSong (*plugin) << "\", SONG " << savedSequencer (*plugin)["song"].toString();
    }

    editor.reset();
    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);
}
