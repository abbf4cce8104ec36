#include "MouseGestures.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "seq/DrumMachine.h"
#include "state/PatternFile.h"
#include "state/PatternMidiFile.h"
#include "ui/SequencerPanel.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <set>

// The sequencer panel's editing as a whole: the pages, the rows' names,
// lengths, mutes and solos, the lane under the grid, FILL and NEW DICE, the
// song's strip, SONG and LOOP, each edit reaching the state, the song's MIDI
// export, and the keyboard's way into the lane.
namespace
{
    // A song written as its entries' patterns and repeats: "A1 B2 C16".
    Song::Entries entriesOf (const juce::String& text)
    {
        Song::Entries entries;
        for (const auto& entry : juce::StringArray::fromTokens (text, " ", ""))
            entries.push_back ({ entry[0] - 'A', entry.substring (1).getIntValue() });
        return entries;
    }

    juce::String textOf (const Song::Entries& entries)
    {
        juce::StringArray words;
        for (const auto& entry : entries)
            words.add (juce::String::charToString (static_cast<juce::juce_wchar> ('A' + entry.pattern)) + juce::String (entry.repeats));
        return words.joinIntoString (" ");
    }

    struct PanelFixture
    {
        explicit PanelFixture (bool withHost = true)
            : panel (machine, SequencerPanel::Options { withHost, {} })
        {
            panel.onChange = [this] { ++changes; };
        }

        void clickRowLength (int voice, bool up)
        {
            auto& box = panel.getRowControls (voice).getLengthBox();
            gestures::click (box, { up ? box.getWidth() - 3 : 3, box.getHeight() / 2 });
        }

        void dragRowLength (int voice, int rise)
        {
            auto& box = panel.getRowControls (voice).getLengthBox();
            const auto centre = box.getLocalBounds().getCentre();
            gestures::drag (box, centre, centre.translated (0, -rise));
        }

        SongStrip& strip() { return panel.getSongStrip(); }
        juce::String songText() const { return textOf (machine.patterns().song().entries()); }

        void setSong (const juce::String& text)
        {
            machine.patterns().song().setEntries (entriesOf (text));
            panel.refresh();
        }

        // A click on the slot that shows the entry, which must be in view.
        void clickEntry (int entry)
        {
            auto& list = strip().getList();
            const auto slots = SequencerLayout::songListParts (list.getLocalBounds()).slots;
            gestures::click (list, slots[static_cast<size_t> (entry - list.firstShown())].getCentre());
        }

        static void clickEnd (juce::Component& box, bool up)
        {
            gestures::click (box, { up ? box.getWidth() - 3 : 3, box.getHeight() / 2 });
        }

        static void chooseFromMenu (SongValueBox& box, const juce::String& item)
        {
            auto menu = box.valueMenu();
            for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
                if (items.getItem().text == item)
                    items.getItem().action();
        }

        int visiblePages()
        {
            int count = 0;
            for (int page = 0; page < SequencerLayout::numPages; ++page)
                count += panel.getPageButton (page).isVisible() ? 1 : 0;
            return count;
        }

        DrumMachine machine;
        SequencerPanel panel;
        int changes = 0;
    };

    // Plays the app's sequencer from its start until the given 16th plays.
    void playUntil (DrumMachine& machine, std::int64_t sixteenth)
    {
        constexpr int blockSize = 512;
        machine.setFollowsHost (false);
        machine.prepare (48000.0);
        machine.sequencer().setPlaying (true);
        juce::MidiBuffer input, notes;
        for (int block = 0; block < 10000 && machine.playingSixteenth() != sixteenth; ++block)
        {
            notes.clear();
            machine.process (HostTransport {}, input, notes, blockSize);
        }
    }
}

// As many page buttons as the longest row needs; each page shows its steps
// in the grid and the lane, and a page no row reaches any more goes.
TEST (SequencerPanel, PagesAreAsManyAsTheLongestRowNeedsAndShowTheirSteps)
{
    PanelFixture fixture;
    auto& bank = fixture.machine.patterns();
    EXPECT_EQ (fixture.visiblePages(), 1);
    EXPECT_TRUE (fixture.panel.getPageButton (0).getToggleState());

    fixture.dragRowLength (Drum::snare, 120);
    EXPECT_EQ (bank.rowLength (0, Drum::snare), 40);
    EXPECT_EQ (fixture.visiblePages(), 3);

    fixture.panel.getPageButton (2).onClick();
    EXPECT_EQ (fixture.panel.shownPage(), 2);
    EXPECT_TRUE (fixture.panel.getPageButton (2).getToggleState());
    EXPECT_FALSE (fixture.panel.getPageButton (0).getToggleState());

    auto& grid = fixture.panel.getGrid();
    gestures::click (grid, grid.cellBounds (Drum::snare, 5).getCentre());
    EXPECT_TRUE (bank.step (0, Drum::snare, 37) == Step::on());
    auto& lane = fixture.panel.getLane();
    gestures::click (lane, lane.columnBounds (6).getPosition());
    EXPECT_EQ (bank.step (0, Drum::kick, 38).velocity, Step::maximumVelocity) << "the lane edits the page shown";

    auto& length = fixture.panel.getLengthKnob().getSlider();
    EXPECT_EQ (length.getMaximum(), 64.0);
    length.setValue (64.0, juce::sendNotificationSync);
    EXPECT_EQ (bank.length (0), 64);
    EXPECT_EQ (fixture.visiblePages(), 4);

    length.setValue (16.0, juce::sendNotificationSync);
    EXPECT_EQ (fixture.visiblePages(), 3);
    EXPECT_EQ (fixture.panel.shownPage(), 2);
    auto menu = fixture.panel.getRowControls (Drum::snare).getLengthBox().lengthMenu();
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (items.getItem().text.startsWith ("Follows"))
            items.getItem().action();
    EXPECT_EQ (bank.rowLength (0, Drum::snare), PatternBank::followsPattern);
    EXPECT_EQ (fixture.visiblePages(), 1);
    EXPECT_EQ (fixture.panel.shownPage(), 0) << "the page gone gives way to the last there is";
}

// With rows of different lengths the page lit is the one the longest row's
// playing step is on.
TEST (SequencerPanel, TheLitPageIsTheOneTheLongestRowPlaysOn)
{
    struct Case { std::int64_t sixteenth; int litPage; };
    for (const auto& test : { Case { 3, 0 }, Case { 20, 1 }, Case { 23, 1 }, Case { 26, 0 }, Case { 45, 1 } })
    {
        PanelFixture fixture (false);
        fixture.machine.patterns().setRowLength (0, Drum::clap, 24);
        fixture.machine.patterns().setRowLength (0, Drum::rim, 5);
        playUntil (fixture.machine, test.sixteenth);
        ASSERT_EQ (fixture.machine.playingSixteenth(), test.sixteenth);
        fixture.panel.refresh();

        const auto& theme = osk::ui::mutableTheme();
        for (int page = 0; page < 2; ++page)
            EXPECT_EQ (fixture.panel.getPageButton (page).findColour (juce::TextButton::textColourOffId),
                       page == test.litPage ? theme.secondaryBright : theme.textDim)
                << "16th " << test.sixteenth << ", page " << page;
    }
}

// Every edit in the panel tells its owner once, so that the state is
// written, and leaves the drum machine other than a fresh one.
TEST (SequencerPanel, EveryEditIsReportedForTheState)
{
    struct Case
    {
        const char* edit;
        std::function<void (PanelFixture&)> act;
        std::function<bool (DrumMachine&)> happened;
    };

    const Case cases[] {
        { "a step clicked", [] (PanelFixture& f) { gestures::click (f.panel.getGrid(), f.panel.getGrid().cellBounds (Drum::tom, 2).getCentre()); },
          [] (DrumMachine& m) { return m.patterns().step (0, Drum::tom, 2) == Step::on(); } },
        { "a lane's value", [] (PanelFixture& f) { gestures::click (f.panel.getLane(), f.panel.getLane().columnBounds (9).getCentre()); },
          [] (DrumMachine& m) { return m.patterns().step (0, Drum::kick, 9).isOn(); } },
        { "a row's length", [] (PanelFixture& f) { f.clickRowLength (Drum::rim, false); },
          [] (DrumMachine& m) { return m.patterns().rowLength (0, Drum::rim) == 15; } },
        { "a mute", [] (PanelFixture& f) { f.panel.getRowControls (Drum::clap).getMuteButton().onClick(); },
          [] (DrumMachine& m) { return m.live().mutes() == 1 << Drum::clap; } },
        { "a solo", [] (PanelFixture& f) { f.panel.getRowControls (Drum::openHat).getSoloButton().onClick(); },
          [] (DrumMachine& m) { return m.live().solos() == 1 << Drum::openHat; } },
        { "FILL", [] (PanelFixture& f) { f.panel.getFillButton().onClick(); },
          [] (DrumMachine& m) { return m.live().isFillLatched() && m.isFillOn(); } },
        { "NEW DICE", [] (PanelFixture& f) { f.panel.getNewDiceButton().onClick(); },
          [] (DrumMachine& m) { return m.patterns().seed (0) != 0; } },
        { "LENGTH", [] (PanelFixture& f) { f.panel.getLengthKnob().getSlider().setValue (48.0, juce::sendNotificationSync); },
          [] (DrumMachine& m) { return m.patterns().length (0) == 48; } },
        { "SONG", [] (PanelFixture& f) { f.panel.getSongButton().onClick(); },
          [] (DrumMachine& m) { return m.sequencer().isSongOn() && m.patterns().song().size() == 1; } },
        { "a song's entry added", [] (PanelFixture& f) { f.strip().getAddButton().onClick(); },
          [] (DrumMachine& m) { return m.patterns().song().size() == 1 && ! m.sequencer().isSongOn(); } },
    };

    for (const auto& test : cases)
    {
        PanelFixture fixture;
        ASSERT_TRUE (fixture.machine.isFresh());
        test.act (fixture);
        EXPECT_TRUE (test.happened (fixture.machine)) << test.edit;
        EXPECT_EQ (fixture.changes, 1) << test.edit;
        EXPECT_FALSE (fixture.machine.isFresh()) << test.edit;
    }
}

// The switches show what they switched, and switched again undo it.
TEST (SequencerPanel, MuteSoloAndFillLatchUntilClickedAgain)
{
    PanelFixture fixture;
    auto& row = fixture.panel.getRowControls (Drum::snare);
    auto& fill = fixture.panel.getFillButton();

    for (const bool on : { true, false })
    {
        row.getMuteButton().onClick();
        row.getSoloButton().onClick();
        fill.onClick();
        EXPECT_EQ (fixture.machine.live().isMuted (Drum::snare), on);
        EXPECT_EQ (fixture.machine.live().isSoloed (Drum::snare), on);
        EXPECT_EQ (fixture.machine.live().isFillLatched(), on);
        EXPECT_EQ (row.getMuteButton().getToggleState(), on);
        EXPECT_EQ (row.getSoloButton().getToggleState(), on);
        EXPECT_EQ (fill.getToggleState(), on);
    }
    EXPECT_TRUE (fixture.machine.live().isAsNew());

    // Switched elsewhere (a restored state), the panel shows it.
    fixture.machine.live().setMutes (1 << Drum::tom);
    fixture.machine.live().setFillLatched (true);
    fixture.panel.refresh();
    EXPECT_TRUE (fixture.panel.getRowControls (Drum::tom).getMuteButton().getToggleState());
    EXPECT_TRUE (fill.getToggleState());
}

// NEW DICE picks a seed other than the current one, anywhere in 0 to 65535,
// for the pattern shown alone, and the panel shows it.
TEST (SequencerPanel, NewDicePicksAnotherSeedForThePatternShown)
{
    PanelFixture fixture;
    auto& bank = fixture.machine.patterns();
    fixture.panel.getPatternButton (2).onClick();

    std::set<int> seen;
    int previous = bank.seed (2);
    for (int roll = 0; roll < 300; ++roll)
    {
        fixture.panel.getNewDiceButton().onClick();
        const int seed = bank.seed (2);
        ASSERT_NE (seed, previous);
        ASSERT_GE (seed, 0);
        ASSERT_LE (seed, PatternBank::maximumSeed);
        EXPECT_EQ (fixture.panel.seedText(), juce::String (seed));
        seen.insert (seed);
        previous = seed;
    }
    EXPECT_GT (seen.size(), 250u) << "the seeds are spread over the range";

    for (const int other : { 0, 1, 3, 4, 5, 6, 7 })
        EXPECT_EQ (bank.seed (other), 0) << other;
    fixture.panel.getPatternButton (0).onClick();
    EXPECT_EQ (fixture.panel.seedText(), "0");
}

// A click on a row's name shows the row in the lane; it is no edit.
TEST (SequencerPanel, ARowsNameSelectsItForTheLane)
{
    PanelFixture fixture;
    auto& lane = fixture.panel.getLane();
    EXPECT_EQ (lane.row(), Drum::kick);

    auto& tom = fixture.panel.getRowControls (Drum::tom);
    const auto name = SequencerLayout::rowParts (tom.getLocalBounds()).name;
    gestures::click (tom, name.getCentre());
    EXPECT_EQ (lane.row(), Drum::tom);
    EXPECT_EQ (fixture.changes, 0);

    gestures::click (tom, SequencerLayout::rowParts (tom.getLocalBounds()).length.getCentre().translated (0, 50));
    EXPECT_EQ (lane.row(), Drum::tom) << "a click outside the name selects nothing";

    gestures::click (lane, lane.columnBounds (4).getCentre());
    EXPECT_TRUE (fixture.machine.patterns().step (0, Drum::tom, 4).isOn());
    EXPECT_FALSE (fixture.machine.patterns().step (0, Drum::kick, 4).isOn());
}

// Both panels keep their size, and every control has a place of its own
// inside them, the grid's rows, the lane and the knobs among them.
TEST (SequencerPanel, EveryControlHasAPlaceOfItsOwnInsideThePanel)
{
    for (const bool withHost : { true, false })
    {
        PanelFixture fixture (withHost);
        auto& panel = fixture.panel;
        ASSERT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, SequencerPanel::width, SequencerPanel::height));

        // The song's strip holds its own controls the same way.
        for (auto* parent : { static_cast<juce::Component*> (&panel), static_cast<juce::Component*> (&panel.getSongStrip()) })
        {
            std::vector<juce::Component*> shown;
            for (auto* child : parent->getChildren())
                if (child->isVisible())
                    shown.push_back (child);
            EXPECT_GT (shown.size(), parent == &panel ? 30u : 6u);

            for (size_t one = 0; one < shown.size(); ++one)
            {
                const auto bounds = shown[one]->getBounds();
                EXPECT_FALSE (bounds.isEmpty()) << withHost << " " << one;
                EXPECT_TRUE (parent->getLocalBounds().contains (bounds)) << withHost << " " << bounds.toString();
                for (size_t other = one + 1; other < shown.size(); ++other)
                    EXPECT_FALSE (bounds.intersects (shown[other]->getBounds()))
                        << withHost << ": " << bounds.toString() << " and " << shown[other]->getBounds().toString();
            }
        }
    }
}

// The lane's columns lie exactly under the grid's, so a step's value stands
// under the step.
TEST (SequencerPanel, TheLanesColumnsLieUnderTheGridsColumns)
{
    PanelFixture fixture;
    auto& grid = fixture.panel.getGrid();
    auto& lane = fixture.panel.getLane();
    for (int column = 0; column < SequencerLayout::stepsPerPage; ++column)
    {
        const auto cell = fixture.panel.getLocalArea (&grid, grid.cellBounds (Drum::rim, column));
        const auto under = fixture.panel.getLocalArea (&lane, lane.columnBounds (column));
        EXPECT_GT (under.getY(), cell.getBottom());
        EXPECT_TRUE (under.getHorizontalRange().contains (cell.getHorizontalRange())) << column;
        EXPECT_EQ (under.getCentreX(), cell.getCentreX()) << column;
    }
}

// The keyboard reaches the lane: moving the focus on from the first control
// that takes it in the plug-in's window comes to the lane.
TEST (SequencerPanel, TheKeyboardFocusOrderReachesTheLane)
{
    ZabroProcessor processor;
    processor.getModel().drumMachine().setPanelOpen (true);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* panel = dynamic_cast<ZabroEditor&> (*editor).getSequencerPanel();
    ASSERT_NE (panel, nullptr);

    juce::KeyboardFocusTraverser traverser;
    auto* focused = traverser.getDefaultComponent (editor.get());
    bool reached = false;
    for (int move = 0; move < 200 && focused != nullptr && ! reached; ++move)
    {
        reached = focused == &panel->getLane();
        focused = traverser.getNextComponent (focused);
    }
    EXPECT_TRUE (reached);
}

// The strip edits the entry selected by a click: one added after it (the
// pattern the grid shows, once) or it removed, moved, or its pattern (A to H)
// and repeats (1 to 16) stepped by their boxes' ends or chosen from their
// lists. Each edit is told to the state once; one that the limits refuse
// leaves the song as it was and tells nothing.
TEST (SequencerPanel, TheSongStripEditsTheSelectedEntryWithinItsLimits)
{
    using Act = std::function<void (PanelFixture&)>;
    const Act add = [] (PanelFixture& f) { f.strip().getAddButton().onClick(); };
    const Act remove = [] (PanelFixture& f) { f.strip().getRemoveButton().onClick(); };
    const Act earlier = [] (PanelFixture& f) { f.strip().getEarlierButton().onClick(); };
    const Act later = [] (PanelFixture& f) { f.strip().getLaterButton().onClick(); };
    const auto pattern = [] (bool up) -> Act { return [up] (PanelFixture& f) { PanelFixture::clickEnd (f.strip().getPatternBox(), up); }; };
    const auto repeats = [] (bool up) -> Act { return [up] (PanelFixture& f) { PanelFixture::clickEnd (f.strip().getRepeatsBox(), up); }; };
    const auto choosePattern = [] (const char* item) -> Act
    {
        return [item] (PanelFixture& f) { PanelFixture::chooseFromMenu (f.strip().getPatternBox(), item); };
    };
    const auto chooseRepeats = [] (const char* item) -> Act
    {
        return [item] (PanelFixture& f) { PanelFixture::chooseFromMenu (f.strip().getRepeatsBox(), juce::CharPointer_UTF8 (item)); };
    };

    struct Case
    {
        const char* edit;
        const char* before;
        int selected;       // clicked before the edit; -1: none
        Act act;
        const char* after;
        int selectedAfter;
    };
    const Case cases[] {
        { "added after the selected entry", "A1 B2 C3", 1, add, "A1 B2 D1 C3", 2 },
        { "added after the last entry", "A1 B2", 1, add, "A1 B2 D1", 2 },
        { "added to no song", "", -1, add, "D1", 0 },
        { "removed", "A1 B2 C3", 1, remove, "A1 C3", 1 },
        { "removed at the end", "A1 B2 C3", 2, remove, "A1 B2", 1 },
        { "moved earlier", "A1 B2 C3", 1, earlier, "B2 A1 C3", 0 },
        { "moved later", "A1 B2 C3", 1, later, "A1 C3 B2", 2 },
        { "pattern stepped up", "A1 B2 C3", 1, pattern (true), "A1 C2 C3", 1 },
        { "pattern stepped down", "A1 B2 C3", 2, pattern (false), "A1 B2 B3", 2 },
        { "repeats stepped up", "A1 B2 C3", 0, repeats (true), "A2 B2 C3", 0 },
        { "repeats stepped down", "A1 B2 C3", 2, repeats (false), "A1 B2 C2", 2 },
        { "pattern chosen", "A1 B2 C3", 0, choosePattern ("H"), "H1 B2 C3", 0 },
        { "repeats chosen", "A1 B2 C3", 1, chooseRepeats ("\xc3\x97" "16"), "A1 B16 C3", 1 },
        { "moved earlier from the start", "A1 B2", 0, earlier, "A1 B2", 0 },
        { "moved later from the end", "A1 B2", 1, later, "A1 B2", 1 },
        { "pattern below A", "A1 H2", 0, pattern (false), "A1 H2", 0 },
        { "pattern past H", "A1 H2", 1, pattern (true), "A1 H2", 1 },
        { "repeats below 1", "A1 H16", 0, repeats (false), "A1 H16", 0 },
        { "repeats past 16", "A1 H16", 1, repeats (true), "A1 H16", 1 },
        { "the pattern it has chosen", "A1 B2", 1, choosePattern ("B"), "A1 B2", 1 },
        { "removed from no song", "", -1, remove, "", -1 },
        { "pattern stepped in no song", "", -1, pattern (true), "", -1 },
    };

    for (const auto& test : cases)
    {
        PanelFixture fixture;
        fixture.panel.getPatternButton (3).onClick();
        fixture.setSong (test.before);
        if (test.selected >= 0)
            fixture.clickEntry (test.selected);
        fixture.changes = 0;

        test.act (fixture);
        EXPECT_EQ (fixture.songText(), test.after) << test.edit;
        EXPECT_EQ (fixture.changes, juce::String (test.after) == test.before ? 0 : 1) << test.edit;

        auto& strip = fixture.strip();
        EXPECT_EQ (strip.getList().selected(), test.selectedAfter) << test.edit;
        const auto entries = entriesOf (test.after);
        const auto shown = test.selectedAfter >= 0 ? std::optional (entries[static_cast<size_t> (test.selectedAfter)]) : std::nullopt;
        EXPECT_EQ (strip.getPatternBox().shownValue(), shown ? std::optional (shown->pattern) : std::nullopt) << test.edit;
        EXPECT_EQ (strip.getRepeatsBox().shownValue(), shown ? std::optional (shown->repeats) : std::nullopt) << test.edit;
        EXPECT_FALSE (fixture.machine.sequencer().isSongOn()) << test.edit << ": no edit of the list switches SONG on";
    }
}

// SONG on always has a song: switched on with none, it first adds the pattern
// shown once, in the same edit; switched off, it keeps the song; removing the
// last entry switches it off. LOOP switches the song's loop, and while there
// is no song it means nothing and does nothing.
TEST (SequencerPanel, SongIsOnOnlyWithASongAndLoopOnlyWithOne)
{
    PanelFixture fixture;
    auto& sequencer = fixture.machine.sequencer();
    const auto& song = fixture.machine.patterns().song();
    auto& songButton = fixture.panel.getSongButton();
    auto& loopButton = fixture.panel.getLoopButton();
    fixture.panel.getPatternButton (2).onClick();
    fixture.changes = 0;

    EXPECT_FALSE (loopButton.isEnabled());
    loopButton.onClick();
    EXPECT_TRUE (song.loops());
    EXPECT_EQ (fixture.changes, 0);

    songButton.onClick();
    EXPECT_TRUE (sequencer.isSongOn());
    EXPECT_EQ (fixture.songText(), "C1");
    EXPECT_EQ (fixture.changes, 1);
    EXPECT_TRUE (songButton.getToggleState());
    EXPECT_EQ (fixture.strip().getList().selected(), 0);
    EXPECT_TRUE (loopButton.isEnabled());

    loopButton.onClick();
    EXPECT_FALSE (song.loops());
    EXPECT_FALSE (loopButton.getToggleState());
    EXPECT_EQ (fixture.changes, 2);

    songButton.onClick();
    EXPECT_FALSE (sequencer.isSongOn());
    EXPECT_FALSE (songButton.getToggleState());
    EXPECT_EQ (fixture.songText(), "C1") << "SONG off keeps the song";

    fixture.panel.getPatternButton (4).onClick();
    songButton.onClick();
    EXPECT_TRUE (sequencer.isSongOn());
    EXPECT_EQ (fixture.songText(), "C1") << "a song there is gets no entry";

    fixture.strip().getAddButton().onClick();
    fixture.strip().getRemoveButton().onClick();
    EXPECT_EQ (fixture.songText(), "C1");
    EXPECT_TRUE (sequencer.isSongOn());

    const int changesBefore = fixture.changes;
    fixture.strip().getRemoveButton().onClick();
    EXPECT_EQ (fixture.songText(), "");
    EXPECT_FALSE (sequencer.isSongOn()) << "the last entry removed switches SONG off";
    EXPECT_FALSE (songButton.getToggleState());
    EXPECT_FALSE (loopButton.isEnabled());
    EXPECT_EQ (fixture.changes, changesBefore + 1);
}

// The list holds up to 64 entries, added by clicks, and keeps the one added
// in view; its arrows scroll it by as many entries as it shows, the wheel by
// one, and a click selects the entry its slot shows.
TEST (SequencerPanel, TheSongListHoldsSixtyFourEntriesAndScrollsToEachOfThem)
{
    constexpr int slots = SequencerLayout::songSlots;
    PanelFixture fixture;
    auto& add = fixture.strip().getAddButton();
    auto& list = fixture.strip().getList();
    for (int entry = 0; entry < Song::maximumEntries; ++entry)
    {
        fixture.panel.getPatternButton (entry % PatternBank::numPatterns).onClick();
        add.onClick();
        ASSERT_EQ (list.selected(), entry);
        ASSERT_GE (entry, list.firstShown());
        ASSERT_LT (entry, list.firstShown() + slots);
    }
    const auto full = fixture.songText();
    EXPECT_EQ (fixture.machine.patterns().song().size(), Song::maximumEntries);
    EXPECT_FALSE (add.isEnabled());
    const int changes = fixture.changes;
    add.onClick();
    EXPECT_EQ (fixture.songText(), full);
    EXPECT_EQ (fixture.changes, changes);

    const auto parts = SequencerLayout::songListParts (list.getLocalBounds());
    const int lastPage = Song::maximumEntries - slots;
    EXPECT_EQ (list.firstShown(), lastPage);
    gestures::click (list, parts.back.getCentre());
    EXPECT_EQ (list.firstShown(), lastPage - slots);
    EXPECT_EQ (list.selected(), Song::maximumEntries - 1) << "scrolling selects nothing";
    gestures::wheel (list, 1.0f);
    EXPECT_EQ (list.firstShown(), lastPage - slots - 1);
    gestures::wheel (list, -1.0f);
    gestures::click (list, parts.on.getCentre());
    gestures::click (list, parts.on.getCentre());
    EXPECT_EQ (list.firstShown(), lastPage) << "the last slot stays filled";

    for (int click = 0; click < Song::maximumEntries / slots + 1; ++click)
        gestures::click (list, parts.back.getCentre());
    EXPECT_EQ (list.firstShown(), 0);
    gestures::click (list, parts.on.getCentre());
    fixture.clickEntry (slots + 3);
    EXPECT_EQ (list.selected(), slots + 3);
    EXPECT_EQ (fixture.strip().getPatternBox().shownValue(), (slots + 3) % PatternBank::numPatterns);
    EXPECT_EQ (fixture.changes, changes) << "a click that selects is no edit";
}

// The playing entry is lit in the playing colour (outlined, its repeat in
// place of its place in the song), and while it lies out of view the arrow
// towards it is lit in that colour.
TEST (SequencerPanel, TheSongListShowsThePlayingEntryEvenOutOfView)
{
    PanelFixture fixture;
    fixture.setSong ("A1 B2 C3 D4 E1 F1 G1 H1 A2");
    auto& list = fixture.strip().getList();
    const auto parts = SequencerLayout::songListParts (list.getLocalBounds());
    const auto playingColour = osk::ui::mutableTheme().secondaryBright;
    const auto shows = [&list, playingColour] (juce::Rectangle<int> area)
    {
        const auto image = list.createComponentSnapshot (list.getLocalBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) == playingColour)
                    return true;
        return false;
    };

    list.showPlaying (3, 1);
    for (int slot = 0; slot < SequencerLayout::songSlots; ++slot)
        EXPECT_EQ (shows (parts.slots[static_cast<size_t> (slot)]), slot == 3) << slot;
    EXPECT_FALSE (shows (parts.on));

    list.showPlaying (7, 0);
    EXPECT_TRUE (shows (parts.on));
    EXPECT_FALSE (shows (parts.back));
    list.scrollBy (3);
    EXPECT_TRUE (shows (parts.slots[4]));
    EXPECT_FALSE (shows (parts.on));

    list.showPlaying (0, 0);
    EXPECT_TRUE (shows (parts.back));
    list.showPlaying (-1, -1);
    EXPECT_FALSE (shows (parts.back) || shows (parts.on) || shows (list.getLocalBounds()));
}

// While SONG is on, Export MIDI and the drag handle write the whole song once
// and say so; with SONG off, the pattern shown with its repeats again.
TEST (SequencerPanel, ExportsAndDragsTheWholeSongOnceWhileSongIsOn)
{
    PanelFixture fixture;
    auto& bank = fixture.machine.patterns();
    for (int index = 0; index < PatternBank::defaultLength; index += 4)
        bank.setStep (0, Drum::kick, index, Step::on());
    bank.setStep (1, Drum::snare, 4, Step::accent());
    fixture.setSong ("A2 B1 A1");
    fixture.panel.getSongButton().onClick();
    ASSERT_TRUE (fixture.machine.sequencer().isSongOn());
    EXPECT_FALSE (fixture.panel.getRepeatsKnob().isEnabled());

    const auto bytesOf = [] (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    };
    const auto folder = juce::File::createTempFile ("zabro-song-export");
    ASSERT_TRUE (folder.createDirectory());
    const auto song = folder.getChildFile ("song.mid"), pattern = folder.getChildFile ("pattern.mid");
    ASSERT_TRUE (PatternMidiFile::writeSong (fixture.machine.snapshot(), song));
    ASSERT_TRUE (PatternMidiFile::write (fixture.machine.snapshot(), 0, SequencerPanel::defaultRepeats, pattern));
    ASSERT_NE (bytesOf (song), bytesOf (pattern));

    const auto exported = folder.getChildFile ("exported.mid");
    fixture.panel.exportMidiFile (exported);
    EXPECT_EQ (bytesOf (exported), bytesOf (song));
    EXPECT_TRUE (fixture.panel.statusText().contains ("song (3 entries)")) << fixture.panel.statusText();

    const auto dragged = fixture.panel.getDragHandle().writeFile();
    EXPECT_EQ (dragged.getFileName(), "OSK ZABRO song.mid");
    EXPECT_EQ (bytesOf (dragged), bytesOf (song));
    EXPECT_EQ (fixture.panel.statusText(), "Dragging song (3 entries)");
    dragged.getParentDirectory().deleteRecursively();

    fixture.panel.getSongButton().onClick();
    fixture.panel.exportMidiFile (exported);
    EXPECT_EQ (bytesOf (exported), bytesOf (pattern));
    EXPECT_TRUE (fixture.panel.statusText().contains ("pattern A x 4")) << fixture.panel.statusText();
    EXPECT_TRUE (fixture.panel.getRepeatsKnob().isEnabled());
    folder.deleteRecursively();
}

// A song replaced under the panel (a state restored, an undo) shows at once;
// a pattern file without a song loaded leaves SONG nothing to play and off.
TEST (SequencerPanel, ShowsASongReplacedUnderItAndSwitchesSongOffForAFileWithoutOne)
{
    PanelFixture fixture;
    PatternSet set;
    set.song = entriesOf ("C3 D4");
    set.songLoop = false;
    fixture.machine.load (set);
    fixture.machine.sequencer().setSongOn (true);
    fixture.panel.refresh();

    auto& strip = fixture.strip();
    EXPECT_EQ (strip.getList().selected(), 0);
    EXPECT_EQ (strip.getPatternBox().shownValue(), 2);
    EXPECT_EQ (strip.getRepeatsBox().shownValue(), 3);
    EXPECT_TRUE (fixture.panel.getSongButton().getToggleState());
    EXPECT_FALSE (fixture.panel.getLoopButton().getToggleState());

    const auto file = juce::File::createTempFile (PatternFile::extension);
    ASSERT_TRUE (PatternFile::write (PatternSet {}, file));
    fixture.panel.loadPatternFile (file);
    file.deleteFile();
    EXPECT_EQ (fixture.songText(), "");
    EXPECT_FALSE (fixture.machine.sequencer().isSongOn());
    EXPECT_FALSE (fixture.panel.getSongButton().getToggleState());
    EXPECT_EQ (strip.getList().selected(), -1);
    EXPECT_FALSE (strip.getPatternBox().shownValue().has_value());
    EXPECT_EQ (fixture.changes, 1);
}
