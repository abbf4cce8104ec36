/*
 * Checks step editing by sending mouse and key gestures to components and then reading the result
 * back from the PatternBank they were built on. Grid and lane tests share two fixtures, each
 * owning a bank, a component sized from one computed layout and a count of onEdit calls; the count
 * shows whether a gesture was reported as an edit. Painting is judged by comparing snapshots pixel
 * by pixel, so the tests compare images of equal size and hold all but one thing constant. Columns
 * count within the page shown, so a step's index is page * 16 + column. Menus are built and their
 * actions called directly, without opening a window.
 */
#include "MouseGestures.h"
#include "seq/PatternBank.h"
#include "ui/RowLengthBox.h"
#include "ui/SequencerLayout.h"
#include "ui/StepGrid.h"
#include "ui/StepLane.h"
#include "ui/StepProperty.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

// The parts of the sequencer panel that edit steps: the properties the lane
// sets, the grid, the lane and a row's length box, each on its own, driven
// by the mouse and keyboard events the framework would hand them.
namespace
{
    const auto panelLayout = SequencerLayout::compute ({ 0, 0, 560, 720 });

    // The arguments go into Step by position, so their order must match the order of its members.
    // Callers pass {} as the condition for a default-constructed one.
    Step stepWith (int velocity, int chance, StepCondition condition, int ratchet, int nudge)
    {
        return { velocity, chance, condition, ratchet, nudge };
    }

    // The onEdit lambda holds a pointer to the fixture, so a fixture must stay where it was built
    // and not be copied or moved.
    struct GridFixture
    {
        GridFixture()
        {
            grid.setSize (panelLayout.grid.getWidth(), panelLayout.grid.getHeight());
            grid.onEdit = [this] { ++edits; };
        }

        // At scale 1 a pixel of the image is a pixel of the grid, so cellBounds() can index the
        // image directly.
        juce::Image paint() { return grid.createComponentSnapshot (grid.getLocalBounds(), true, 1.0f); }

        juce::Colour centreOf (const juce::Image& image, int voice, int column) const
        {
            const auto centre = grid.cellBounds (voice, column).getCentre();
            return image.getPixelAt (centre.x, centre.y);
        }

        // Declared before the grid because the grid is built from it; members are destroyed in
        // reverse order, so the bank also outlives the grid.
        PatternBank bank;
        StepGrid grid { bank };
        int edits = 0;
    };

    // Follows the same rules as GridFixture: the bank comes before the lane built on it, and the
    // fixture must not move once onEdit has captured it.
    struct LaneFixture
    {
        LaneFixture()
        {
            lane.setSize (panelLayout.lane.getWidth(), panelLayout.lane.getHeight());
            lane.onEdit = [this] { ++edits; };
        }

        juce::Point<int> top (int column) const { return { lane.columnBounds (column).getCentreX(), lane.columnBounds (column).getY() }; }
        // getBottom() is one past the column's last row of pixels, so 1 is taken off to stay
        // inside it.
        juce::Point<int> bottom (int column) const { return { lane.columnBounds (column).getCentreX(), lane.columnBounds (column).getBottom() - 1 }; }

        PatternBank bank;
        StepLane lane { bank };
        int edits = 0;
    };

    // The area of a cell in which two paintings differ; empty when they do not.
    juce::Rectangle<int> differenceWithin (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> cell)
    {
        // Grows into the bounding box of the differing pixels, so it may also cover equal ones:
        // differences at (3, 4) and (7, 5) give x 3, y 4, width 5, height 2.
        juce::Rectangle<int> found;
        for (int y = cell.getY(); y < cell.getBottom(); ++y)
            for (int x = cell.getX(); x < cell.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });
        return found;
    }

    // Looks through the menu's top level and returns the first match, or null when there is none.
    // The pointer refers to an item inside the menu, so callers keep the menu in a variable for as
    // long as they use it.
    juce::PopupMenu::Item* itemNamed (juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            if (items.getItem().text == text)
                return &items.getItem();
        return nullptr;
    }

    // Leaves out separators and items without text, so that the number of texts can be compared
    // with the number of choices.
    juce::StringArray itemTexts (juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            if (! items.getItem().isSeparator && items.getItem().text.isNotEmpty())
                texts.add (items.getItem().text);
        return texts;
    }
}

// Every value of every property reads back as set, out-of-range values are
// kept to the range, and setting one property leaves the others alone.
TEST (StepProperty, EveryValueReadsBackAndOutOfRangeValuesAreKeptToTheRange)
{
    // Each property is away from its plain value, so a withValue() that reset one of the others
    // would be noticed.
    const auto rich = stepWith (90, 40, StepCondition::cycle (2, 3), 2, -5);

    struct Range { StepProperty::Kind kind; int minimum, maximum; };
    for (const auto& range : { Range { StepProperty::velocity, 1, 127 }, Range { StepProperty::chance, 1, 100 },
                               Range { StepProperty::ratchet, 1, 4 }, Range { StepProperty::nudge, -12, 12 },
                               Range { StepProperty::condition, 0, 37 } })
    {
        const StepProperty property (range.kind);
        SCOPED_TRACE (property.name().toStdString());
        EXPECT_EQ (property.minimum(), range.minimum);
        EXPECT_EQ (property.maximum(), range.maximum);

        for (int value = range.minimum; value <= range.maximum; ++value)
        {
            // Each value is applied to the untouched original, not to the previous result, so an
            // error cannot build up or cancel out over the loop.
            const auto changed = property.withValue (rich, value);
            EXPECT_EQ (property.valueOf (changed), value);
            EXPECT_TRUE (changed.isValid());
            for (int other = 0; other < StepProperty::numKinds; ++other)
            {
                if (other != range.kind)
                {
                    EXPECT_EQ (StepProperty::at (other).valueOf (changed), StepProperty::at (other).valueOf (rich)) << value;
                }
            }
        }

        // Goes 5 past either end: for velocity, -4 must come back as 1 and 132 as 127.
        EXPECT_EQ (property.valueOf (property.withValue (rich, range.minimum - 5)), range.minimum);
        EXPECT_EQ (property.valueOf (property.withValue (rich, range.maximum + 5)), range.maximum);
    }

    // The lane's velocity switches an off step on; it never switches one off.
    EXPECT_EQ (StepProperty (StepProperty::velocity).valueOf (Step::off()), 0);
    // 0 lies below velocity's minimum of 1, so it is raised to 1, and a velocity of 1 is an on
    // step.
    EXPECT_TRUE (StepProperty (StepProperty::velocity).withValue (Step::off(), 0).isOn());
}

// The list a click on CONDITION steps through: always, every A:B pair by B
// and then A, FILL and !FILL, each once.
TEST (StepProperty, TheConditionsComeInTheirListOrderEachOnce)
{
    // Always is value 0, the pairs for B from 2 to 8 number 2 + 3 + ... + 8 = 35 and take values 1
    // to 35, FILL is 36 and !FILL 37: 38 values in all. 1:2 is 1, 2:2 is 2, 1:3 is 3 and 3:5 is
    // 12.
    std::vector<StepCondition> expected { StepCondition::always() };
    for (int b = 2; b <= 8; ++b)
        for (int a = 1; a <= b; ++a)
            expected.push_back (StepCondition::cycle (a, b));
    expected.push_back (StepCondition::fill());
    expected.push_back (StepCondition::withoutFill());

    const StepProperty conditions (StepProperty::condition);
    // Has to stop the test on a mismatch, since the loop below indexes the expected list by value
    // and would read past its end if the property had more values.
    ASSERT_EQ (conditions.maximum() + 1, static_cast<int> (expected.size()));
    for (int value = 0; value <= conditions.maximum(); ++value)
        EXPECT_TRUE (conditions.withValue (Step::on(), value).condition == expected[static_cast<size_t> (value)]) << value;
}

TEST (StepProperty, ValuesReadAsTheReadoutAndTheColumnsShowThem)
{
    // In these cases the two texts differ just for always, FILL and !FILL, which have a shorter
    // form for the narrow columns.
    struct Case { StepProperty::Kind kind; int value; const char* described; const char* abbreviated; };
    const StepProperty conditions (StepProperty::condition);
    // Asks the property for the list positions, so the table below does not depend on where these
    // conditions stand in the list.
    const int fill = conditions.valueOf (stepWith (100, 100, StepCondition::fill(), 1, 0));
    const int withoutFill = conditions.valueOf (stepWith (100, 100, StepCondition::withoutFill(), 1, 0));
    const int threeOfFive = conditions.valueOf (stepWith (100, 100, StepCondition::cycle (3, 5), 1, 0));

    // Velocity 0 is below the property's range but still needs a text, because valueOf() gives 0
    // for an off step.
    for (const auto& test : { Case { StepProperty::velocity, 0, "OFF", "OFF" }, Case { StepProperty::velocity, 100, "100", "100" },
                              Case { StepProperty::chance, 50, "50 %", "50 %" }, Case { StepProperty::ratchet, 3, "x3", "x3" },
                              Case { StepProperty::nudge, 4, "+4", "+4" }, Case { StepProperty::nudge, -12, "-12", "-12" },
                              Case { StepProperty::nudge, 0, "0", "0" },
                              Case { StepProperty::condition, 0, "ALWAYS", "-" }, Case { StepProperty::condition, 1, "1:2", "1:2" },
                              Case { StepProperty::condition, threeOfFive, "3:5", "3:5" },
                              Case { StepProperty::condition, fill, "FILL", "F" },
                              Case { StepProperty::condition, withoutFill, "!FILL", "!F" } })
    {
        const StepProperty property (test.kind);
        EXPECT_EQ (property.describe (test.value), test.described) << property.name();
        EXPECT_EQ (property.abbreviate (test.value), test.abbreviated) << property.name();
    }
}

// A click cycles the step it lands on, on the page shown, and nothing else.
TEST (StepGrid, AClickCyclesTheStepOfThePageShown)
{
    GridFixture fixture;
    // Page 2 holds steps 32 to 47, so with a length of 40 the page is part inside the pattern and
    // part past its end.
    fixture.bank.setLength (0, 40);
    fixture.grid.showPage (2);

    const auto at = fixture.grid.cellBounds (Drum::clap, 3).getCentre();
    // A new bank's step is off, so three clicks go through on and accent and back to off. Column 3
    // of page 2 is step 2 * 16 + 3 = 35.
    for (const auto expected : { Step::on(), Step::accent(), Step::off() })
    {
        gestures::click (fixture.grid, at);
        EXPECT_TRUE (fixture.bank.step (0, Drum::clap, 35) == expected);
    }
    EXPECT_EQ (fixture.edits, 3);

    // Step 47 lies past the length of 40 and can still be edited. Step 15 is the same column on
    // page 0 and would change if the page were ignored.
    gestures::click (fixture.grid, fixture.grid.cellBounds (Drum::rim, 15).getCentre());
    EXPECT_TRUE (fixture.bank.step (0, Drum::rim, 47) == Step::on());
    EXPECT_TRUE (fixture.bank.step (0, Drum::rim, 15) == Step::off());

    // Between the cells there is nothing to click.
    const auto gap = fixture.grid.cellBounds (Drum::rim, 3).getRight() + 1;
    // getRight() is already one past the cell, so this x is the second pixel beyond it; the test
    // needs a gap at least two pixels wide between columns 3 and 4.
    gestures::click (fixture.grid, { gap, fixture.grid.cellBounds (Drum::rim, 3).getCentreY() });
    // Three clicks on the clap and one on the rim make 4, so the click in the gap reported
    // nothing.
    EXPECT_EQ (fixture.edits, 4);
}

// The brighter the step, the louder: off has the track's colour, a plain
// step the on colour and an accent the bright one, and the velocities
// between lie between them in brightness.
TEST (StepGrid, AStepsVelocityShowsAsItsBrightness)
{
    GridFixture fixture;
    // Must stay in rising order for the brightness loop below. Column 3 has to hold 100 and column
    // 5 has to hold 127 for the exact colour checks, and column 6 is left unset as the off step.
    const int velocities[] { 1, 40, 99, 100, 113, 127 };
    for (int column = 0; column < 6; ++column)
        fixture.bank.setStep (0, Drum::kick, column, Step::withVelocity (velocities[column]));

    const auto image = fixture.paint();
    const auto& theme = osk::ui::mutableTheme();
    EXPECT_EQ (fixture.centreOf (image, Drum::kick, 6), theme.track);
    EXPECT_EQ (fixture.centreOf (image, Drum::kick, 3), theme.accentDim);
    EXPECT_EQ (fixture.centreOf (image, Drum::kick, 5), theme.accentBright);

    // Starts from the off colour, so that even velocity 1 has to look brighter than an off step.
    float brightness = theme.track.getPerceivedBrightness();
    for (int column = 0; column < 6; ++column)
    {
        const float next = fixture.centreOf (image, Drum::kick, column).getPerceivedBrightness();
        EXPECT_GT (next, brightness) << "velocity " << velocities[column];
        brightness = next;
    }
}

// Chance, condition, ratchet and nudge each leave a mark of their own, in
// their own part of the cell; a plain step and an off step's hidden values
// leave none.
TEST (StepGrid, ChanceConditionRatchetAndNudgeShowAsMarksInTheirPlaces)
{
    GridFixture plain;
    // The marked steps below use the same velocity of 110. Another velocity would change the fill
    // colour and make the whole cell differ, not just the mark.
    plain.bank.setStep (0, Drum::snare, 0, Step::withVelocity (110));
    const auto plainImage = plain.paint();
    const auto cell = plain.grid.cellBounds (Drum::snare, 0);
    const auto centre = cell.getCentre();

    struct Case { const char* mark; Step step; juce::Rectangle<int> where; };
    const juce::Rectangle<int> topLeft (cell.getX(), cell.getY(), cell.getWidth() / 2, cell.getHeight() / 2);
    const juce::Rectangle<int> topRight (centre.x, cell.getY(), cell.getRight() - centre.x, cell.getHeight() / 2);
    const juce::Rectangle<int> bottom (cell.getX(), cell.getBottom() - cell.getHeight() / 3, cell.getWidth(), cell.getHeight() / 3);
    // The two nudge areas take the middle half of the cell's height and overlap in two pixel
    // columns, centre.x - 1 and centre.x, so a mark may touch the centre from either side.
    const juce::Rectangle<int> rightOfCentre (centre.x - 1, cell.getY() + cell.getHeight() / 4, cell.getRight() - centre.x + 1, cell.getHeight() / 2);
    const juce::Rectangle<int> leftOfCentre (cell.getX(), cell.getY() + cell.getHeight() / 4, centre.x - cell.getX() + 1, cell.getHeight() / 2);

    // Each case changes one property of the plain step, so any difference in the cell belongs to
    // that property.
    for (const auto& test : { Case { "chance", stepWith (110, 60, {}, 1, 0), topLeft },
                              Case { "condition", stepWith (110, 100, StepCondition::fill(), 1, 0), topRight },
                              Case { "ratchet", stepWith (110, 100, {}, 3, 0), bottom },
                              Case { "late nudge", stepWith (110, 100, {}, 1, 7), rightOfCentre },
                              Case { "early nudge", stepWith (110, 100, {}, 1, -7), leftOfCentre } })
    {
        GridFixture marked;
        marked.bank.setStep (0, Drum::snare, 0, test.step);
        // The cell was measured on the other fixture's grid, which works because both grids have
        // the same size.
        const auto difference = differenceWithin (plainImage, marked.paint(), cell);
        // A mark that is not painted gives an empty rectangle, which has no place to judge, so its
        // presence is checked separately.
        EXPECT_FALSE (difference.isEmpty()) << test.mark;
        EXPECT_TRUE (test.where.contains (difference)) << test.mark << ": " << difference.toString() << " outside " << test.where.toString();
    }

    GridFixture off;
    // Velocity 0 makes the step off while its other properties all hold values that would leave a
    // mark on an on step.
    off.bank.setStep (0, Drum::snare, 0, stepWith (0, 30, StepCondition::withoutFill(), 4, 12));
    GridFixture empty;
    EXPECT_TRUE (differenceWithin (empty.paint(), off.paint(), cell).isEmpty());
}

// Every row lights its own step of the 16th playing, the 16th modulo its
// played length, when that step is on the page shown; steps past a row's
// length are dimmed.
TEST (StepGrid, EachRowLightsItsOwnPlayingStepAndDimsStepsPastItsLength)
{
    // A litColumn of -1 means that no column of the page changes. A row of 5 at 16th 64 plays step
    // 64 % 5 = 4; a row of 24 at 16th 20 plays step 20, which is column 4 on page 1 and out of
    // sight on page 0. The negative 16th lights nothing.
    struct Case { int rowLength, page; std::int64_t sixteenth; int litColumn; };
    for (const auto& test : { Case { PatternBank::followsPattern, 0, 7, 7 }, Case { 5, 0, 7, 2 }, Case { 5, 0, 64, 4 },
                              Case { 24, 1, 20, 4 }, Case { 24, 0, 20, -1 }, Case { 24, 0, 26, 2 },
                              Case { 64, 3, 63, 15 }, Case { 1, 0, 12345, 0 }, Case { 16, 0, -1, -1 } })
    {
        SCOPED_TRACE (testing::Message() << "length " << test.rowLength << ", page " << test.page << ", 16th " << test.sixteenth);
        GridFixture fixture;
        fixture.bank.setRowLength (0, Drum::tom, test.rowLength);
        fixture.grid.showPage (test.page);
        // Painted after the length and page are set, so the playing step alone can make the two
        // images differ.
        const auto unlit = fixture.paint();
        fixture.grid.showPlayingSixteenth (test.sixteenth);
        const auto lit = fixture.paint();

        for (int column = 0; column < SequencerLayout::stepsPerPage; ++column)
        {
            const auto cell = fixture.grid.cellBounds (Drum::tom, column);
            EXPECT_EQ (differenceWithin (unlit, lit, cell).isEmpty(), column != test.litColumn) << "column " << column;
        }
    }

    GridFixture fixture;
    fixture.bank.setRowLength (0, Drum::tom, 5);
    // Index 4 is the last step of the row of 5 and index 5 the first one past it. Both are on, so
    // just the length can set them apart.
    for (const int index : { 4, 5 })
        fixture.bank.setStep (0, Drum::tom, index, Step::on());
    const auto image = fixture.paint();
    // Alpha can show the dimming because a snapshot of a component that is not opaque starts out
    // transparent. If the grid were set opaque, its snapshot would have no alpha and this check
    // would need another measure.
    EXPECT_EQ (fixture.centreOf (image, Drum::tom, 4).getAlpha(), 255);
    EXPECT_LT (fixture.centreOf (image, Drum::tom, 5).getAlpha(), 128) << "step 6 of a row of 5 is dimmed";
}

// The lowest pixel of a column gives the property's minimum, the highest its
// maximum, on the selected row's step of the page shown.
TEST (StepLane, AClickSetsTheValueOfItsHeight)
{
    // Condition is not among the cases, since a click there steps through a list and does not read
    // the height.
    struct Case { StepProperty::Kind kind; int atBottom, atTop; };
    for (const auto& test : { Case { StepProperty::velocity, 1, 127 }, Case { StepProperty::chance, 1, 100 },
                              Case { StepProperty::ratchet, 1, 4 }, Case { StepProperty::nudge, -12, 12 } })
    {
        const StepProperty property (test.kind);
        SCOPED_TRACE (property.name().toStdString());
        LaneFixture fixture;
        fixture.bank.setLength (0, 64);
        // Step 53 is column 5 of page 3 (3 * 16 + 5). Its starting values lie strictly between the
        // ends of each range, so the clicks at the top and the bottom must both change something.
        fixture.bank.setStep (0, Drum::openHat, 53, stepWith (64, 50, {}, 2, 3));
        fixture.lane.showRow (Drum::openHat);
        fixture.lane.showPage (3);
        fixture.lane.showProperty (property);

        gestures::click (fixture.lane, fixture.top (5));
        EXPECT_EQ (property.valueOf (fixture.bank.step (0, Drum::openHat, 53)), test.atTop);
        gestures::click (fixture.lane, fixture.bottom (5));
        EXPECT_EQ (property.valueOf (fixture.bank.step (0, Drum::openHat, 53)), test.atBottom);
        EXPECT_EQ (fixture.edits, 2);
        // The cursor is a column of the page, not the index of the step in the pattern.
        EXPECT_EQ (fixture.lane.cursor(), 5);

        const auto middle = fixture.lane.columnBounds (5).getCentre();
        gestures::click (fixture.lane, middle);
        // Which value the middle gives is left open, as an exact figure would tie the test to the
        // column's height and rounding; for ratchet both 2 and 3 pass.
        const int value = property.valueOf (fixture.bank.step (0, Drum::openHat, 53));
        EXPECT_GT (value, test.atBottom);
        EXPECT_LT (value, test.atTop);

        // Goes through all rows and steps, so a click written to another page or row shows up
        // wherever it landed.
        for (int voice = 0; voice < Drum::numVoices; ++voice)
            for (int index = 0; index < PatternBank::maxLength; ++index)
            {
                if (voice != Drum::openHat || index != 53)
                {
                    EXPECT_TRUE (fixture.bank.step (0, voice, index) == Step::off()) << voice << " " << index;
                }
            }
    }
}

// A drag draws across the columns it passes, one value each at its height,
// and leaves the columns beyond alone.
TEST (StepLane, ADragDrawsAcrossTheColumnsItPasses)
{
    LaneFixture fixture;
    // Chance suits this test because an untouched step has 100, the top of the range: a lower
    // value shows that the drag wrote there. The steps stay off and still store it.
    fixture.lane.showProperty (StepProperty (StepProperty::chance));

    gestures::drag (fixture.lane, fixture.top (2), fixture.bottom (9), 3);
    for (int index = 0; index < SequencerLayout::stepsPerPage; ++index)
    {
        const int chance = fixture.bank.step (0, Drum::kick, index).chance;
        // Column 2 is pressed at its top, which is worth 100, and is still expected below 100, so
        // the falling line has to rewrite it on its way to column 3.
        if (index < 2 || index > 9)
            EXPECT_EQ (chance, 100) << index;
        else
            EXPECT_LT (chance, 100) << index;
    }
    EXPECT_EQ (fixture.bank.step (0, Drum::kick, 9).chance, 1);
    EXPECT_EQ (fixture.lane.cursor(), 9);

    // Backwards, too.
    gestures::drag (fixture.lane, fixture.top (9), fixture.top (4), 2);
    // The first drag left these columns below 100, so 100 shows that the drag to the left wrote to
    // them all, including those between its ends.
    for (int index = 4; index <= 9; ++index)
        EXPECT_EQ (fixture.bank.step (0, Drum::kick, index).chance, 100) << index;
}

// On CONDITION a click steps through the list (shift: back, and round at
// either end), a drag copies the clicked step's condition onto the columns it
// passes, and the right button's menu holds every condition.
TEST (StepLane, ConditionsStepOnByClicksAndDragsCopyThem)
{
    LaneFixture fixture;
    const StepProperty conditions (StepProperty::condition);
    fixture.lane.showProperty (conditions);
    // Reads from the bank at each call, so it gives the condition after the latest gesture.
    const auto condition = [&fixture] (int index) { return fixture.bank.step (0, Drum::kick, index).condition; };

    gestures::click (fixture.lane, fixture.lane.columnBounds (0).getCentre());
    EXPECT_TRUE (condition (0) == StepCondition::cycle (1, 2));
    gestures::click (fixture.lane, fixture.lane.columnBounds (0).getCentre());
    EXPECT_TRUE (condition (0) == StepCondition::cycle (2, 2));
    // The two clicks went from value 0 to 2, and these two go back to 0. The next shift-click
    // wraps from 0 to 37, which is !FILL, and the plain click after it wraps to 0 again.
    gestures::click (fixture.lane, fixture.lane.columnBounds (0).getCentre(), gestures::shiftClick);
    gestures::click (fixture.lane, fixture.lane.columnBounds (0).getCentre(), gestures::shiftClick);
    EXPECT_TRUE (condition (0) == StepCondition::always());
    gestures::click (fixture.lane, fixture.lane.columnBounds (0).getCentre(), gestures::shiftClick);
    EXPECT_TRUE (condition (0) == StepCondition::withoutFill()) << "back from always comes round to !FILL";
    gestures::click (fixture.lane, fixture.lane.columnBounds (0).getCentre());
    EXPECT_TRUE (condition (0) == StepCondition::always()) << "on from !FILL comes round to always";

    // The press steps column 3 from always to 1:2, and that result is what the columns up to 6
    // receive.
    gestures::drag (fixture.lane, fixture.lane.columnBounds (3).getCentre(), fixture.lane.columnBounds (6).getCentre());
    for (int index = 3; index <= 6; ++index)
        EXPECT_TRUE (condition (index) == StepCondition::cycle (1, 2)) << index;
    EXPECT_TRUE (condition (7) == StepCondition::always());

    auto menu = fixture.lane.conditionMenu (10);
    const auto texts = itemTexts (menu);
    // The matching count together with the loop below rules out both a missing condition and an
    // extra item.
    EXPECT_EQ (texts.size(), conditions.maximum() + 1);
    for (int value = 0; value <= conditions.maximum(); ++value)
        EXPECT_TRUE (texts.contains (conditions.describe (value))) << conditions.describe (value);

    auto* fillItem = itemNamed (menu, "FILL");
    ASSERT_NE (fillItem, nullptr);
    // Calling the action does what choosing the item in an open menu would do.
    fillItem->action();
    EXPECT_TRUE (condition (10) == StepCondition::fill());
    // The tick is read from a menu built after the change, since it describes the condition at the
    // time of building.
    auto again = fixture.lane.conditionMenu (10);
    EXPECT_TRUE (itemNamed (again, "FILL")->isTicked);
}

// The tabs choose the property; the keyboard moves, changes, chooses and
// cycles, and leaves every other key (the space bar plays and stops) to the
// components around it.
TEST (StepLane, TabsAndTheKeyboardEditWithoutTheMouse)
{
    LaneFixture fixture;
    // Calls the handler without clicking the button, so the toggle states checked below have to be
    // set by the lane and not by the button itself.
    fixture.lane.getTab (StepProperty::ratchet).onClick();
    EXPECT_TRUE (fixture.lane.shownProperty() == StepProperty (StepProperty::ratchet));
    EXPECT_TRUE (fixture.lane.getTab (StepProperty::ratchet).getToggleState());
    EXPECT_FALSE (fixture.lane.getTab (StepProperty::velocity).getToggleState());

    const juce::KeyPress right (juce::KeyPress::rightKey), left (juce::KeyPress::leftKey), up (juce::KeyPress::upKey),
                         down (juce::KeyPress::downKey), pageUp (juce::KeyPress::pageUpKey), pageDown (juce::KeyPress::pageDownKey),
                         enter (juce::KeyPress::returnKey), shiftUp (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0);
    const auto step = [&fixture] (int index) { return fixture.bank.step (0, Drum::kick, index); };

    // Two rights bring the cursor from column 0 to 2, and three ups raise the ratchet from 1 to 4.
    // The fourth up changes nothing but is still reported as handled.
    for (const auto& key : { right, right, up, up, up, up })
        EXPECT_TRUE (fixture.lane.keyPressed (key));
    EXPECT_EQ (step (2).ratchet, 4) << "up stops at the top";
    EXPECT_TRUE (fixture.lane.keyPressed (down));
    EXPECT_EQ (step (2).ratchet, 3);

    EXPECT_TRUE (fixture.lane.keyPressed (pageUp));
    EXPECT_TRUE (fixture.lane.shownProperty() == StepProperty (StepProperty::chance));
    EXPECT_TRUE (fixture.lane.keyPressed (down));
    EXPECT_EQ (step (2).chance, 99);
    // The tabs run velocity, chance, ratchet, nudge, condition, so three presses lead from chance
    // to the last one.
    for (int press = 0; press < 3; ++press)
        EXPECT_TRUE (fixture.lane.keyPressed (pageDown));
    EXPECT_TRUE (fixture.lane.shownProperty() == StepProperty (StepProperty::condition));
    EXPECT_TRUE (fixture.lane.keyPressed (pageDown));
    EXPECT_TRUE (fixture.lane.shownProperty() == StepProperty (StepProperty::velocity)) << "the last tab's next is the first";

    // Step 2 is still off, with velocity 0. Passing a lower value to withValue() would raise it to
    // 1 and switch the step on, so the lane must leave an off step alone here.
    EXPECT_TRUE (fixture.lane.keyPressed (down));
    EXPECT_FALSE (step (2).isOn()) << "down does not switch an off step on";
    EXPECT_TRUE (fixture.lane.keyPressed (enter));
    EXPECT_EQ (step (2).velocity, 100);
    // With shift, up moves the velocity by 10 instead of 1.
    EXPECT_TRUE (fixture.lane.keyPressed (shiftUp));
    EXPECT_EQ (step (2).velocity, 110);
    for (int press = 0; press < 5; ++press)
        EXPECT_TRUE (fixture.lane.keyPressed (left));
    EXPECT_EQ (fixture.lane.cursor(), 0) << "left stops at the page's first step";

    EXPECT_FALSE (fixture.lane.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (fixture.lane.keyPressed (juce::KeyPress ('a')));
    // The seven edits are three ups and one down on ratchet, one down on chance, the return key
    // and shift-up. Cursor moves, tab changes, the up at the maximum and the down on the off step
    // do not count.
    EXPECT_EQ (fixture.edits, 7);
}

// The length box: its ends step the row's length down and up from the length
// it plays, a drag moves it further, the wheel steps it, and the menu holds
// every length and the pattern's.
TEST (RowLengthBox, EndsDragsAndTheWheelSetTheRowsOwnLength)
{
    struct Case { const char* gesture; int before; std::function<void (RowLengthBox&)> act; int after; };
    // A negative x counts from the right edge: -3 in a box 46 wide is x = 43. The inner lambda
    // copies x because it runs after clickAt has returned.
    const auto clickAt = [] (int x) { return [x] (RowLengthBox& box) { gestures::click (box, { x < 0 ? box.getWidth() + x : x, box.getHeight() / 2 }); }; };
    const auto dragBy = [] (int rise) { return [rise] (RowLengthBox& box) {
        const auto centre = box.getLocalBounds().getCentre();
        // Screen y grows downwards, so a positive rise is subtracted. Five pixels make one step:
        // 25 up takes 16 to 21, 100 down takes 40 to 20, and 400 up would reach 120 but stops at
        // 64.
        gestures::drag (box, centre, centre.translated (0, -rise));
    }; };

    // A following row starts from the pattern's length of 16, so one step gives it a length of its
    // own, 17 or 15.
    for (const auto& test : { Case { "right end, following", PatternBank::followsPattern, clickAt (-3), 17 },
                              Case { "left end, following", PatternBank::followsPattern, clickAt (3), 15 },
                              Case { "left end at 1", 1, clickAt (2), 1 },
                              Case { "right end at 64", 64, clickAt (-2), 64 },
                              Case { "right end, own", 20, clickAt (-4), 21 },
                              Case { "drag up", PatternBank::followsPattern, dragBy (25), 21 },
                              Case { "drag down", 40, dragBy (-100), 20 },
                              Case { "drag far up", 40, dragBy (400), 64 },
                              Case { "wheel up", 8, [] (RowLengthBox& box) { gestures::wheel (box, 0.2f); }, 9 },
                              Case { "wheel down", PatternBank::followsPattern, [] (RowLengthBox& box) { gestures::wheel (box, -0.2f); }, 15 } })
    {
        PatternBank bank;
        RowLengthBox box (bank, Drum::clap);
        box.setSize (46, 24);
        // Shows a pattern other than 0, so that the check on pattern 0 below catches a box that
        // writes to the wrong one.
        box.showPattern (3);
        // Set after showPattern(), so the box cannot work from a length it read when the pattern
        // was chosen.
        bank.setRowLength (3, Drum::clap, test.before);
        int edits = 0;
        box.onEdit = [&edits] { ++edits; };

        test.act (box);
        EXPECT_EQ (bank.rowLength (3, Drum::clap), test.after) << test.gesture;
        // Asks whether there was an edit, not how many, as a drag may report several. At 1 and at
        // 64 the length cannot move further and no edit may be reported.
        EXPECT_EQ (edits > 0, test.after != test.before) << test.gesture;
        EXPECT_EQ (bank.rowLength (0, Drum::clap), PatternBank::followsPattern) << test.gesture;
    }

    PatternBank bank;
    bank.setLength (0, 12);
    RowLengthBox box (bank, Drum::tom);
    auto menu = box.lengthMenu();
    // The 64 lengths and the item for following the pattern make 65.
    EXPECT_EQ (itemTexts (menu).size(), 65);
    ASSERT_NE (itemNamed (menu, "Follows the pattern (12)"), nullptr);
    EXPECT_TRUE (itemNamed (menu, "Follows the pattern (12)")->isTicked);
    itemNamed (menu, "33")->action();
    EXPECT_EQ (bank.rowLength (0, Drum::tom), 33);

    auto again = box.lengthMenu();
    EXPECT_TRUE (itemNamed (again, "33")->isTicked);
    EXPECT_FALSE (itemNamed (again, "Follows the pattern (12)")->isTicked);
    // Must store the followsPattern value itself and not the 12 shown in the text, or the row
    // would keep 12 when the pattern's length changes.
    itemNamed (again, "Follows the pattern (12)")->action();
    EXPECT_EQ (bank.rowLength (0, Drum::tom), PatternBank::followsPattern);
}
