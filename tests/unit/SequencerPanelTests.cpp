#include "MouseGestures.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "seq/DrumMachine.h"
#include "ui/SequencerPanel.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <set>

// The sequencer panel's editing as a whole: the pages, the rows' names,
// lengths, mutes and solos, the lane under the grid, FILL and NEW DICE, each
// edit reaching the state, and the keyboard's way into the lane.
namespace
{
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

        std::vector<juce::Component*> shown;
        for (auto* child : panel.getChildren())
            if (child->isVisible())
                shown.push_back (child);
        EXPECT_GT (shown.size(), 30u);

        for (size_t one = 0; one < shown.size(); ++one)
        {
            const auto bounds = shown[one]->getBounds();
            EXPECT_FALSE (bounds.isEmpty()) << withHost << " " << one;
            EXPECT_TRUE (panel.getLocalBounds().contains (bounds)) << withHost << " " << bounds.toString();
            for (size_t other = one + 1; other < shown.size(); ++other)
                EXPECT_FALSE (bounds.intersects (shown[other]->getBounds()))
                    << withHost << ": " << bounds.toString() << " and " << shown[other]->getBounds().toString();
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
