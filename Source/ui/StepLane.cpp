/*
 * Edits one property of one row's steps, a page at a time, as bars that the mouse draws and the
 * keys adjust. Pattern, voice and page pick the steps, and the property decides how heights,
 * clicks and keys become values. Mouse, keys and menu all write through setStep(), which stores
 * the step, repaints and calls onEdit. The cursor column is shared by mouse and keys, and the
 * readout describes its step.
 */
#include "StepLane.h"

#include "ui/SequencerLayout.h"
#include "ui/StepLook.h"
#include "ui/Theme.h"

namespace
{
    constexpr int tabRadioGroup = 1;
    constexpr int bigStep = 10;             // shift with up and down
    constexpr float columnCorner = 2.0f;
    constexpr float offAlpha = 0.2f;        // of an off step's bar: it keeps the value, and plays nothing
    constexpr float pastLengthAlpha = 0.4f;
    constexpr float minimumBar = 2.0f;
    constexpr int ratchetGap = 2;
}

StepLane::StepLane (PatternBank& patterns)
    : bank (patterns)
{
    for (int kind = 0; kind < StepProperty::numKinds; ++kind)
    {
        auto& tab = tabs[static_cast<size_t> (kind)];
        tab.setButtonText (StepProperty::at (kind).name());
        tab.setRadioGroupId (tabRadioGroup);
        // A click doesn't toggle the tab by itself; showProperty() lights it, as it does when the
        // keys change the property.
        tab.setClickingTogglesState (false);
        tab.setWantsKeyboardFocus (false);
        tab.onClick = [this, kind] { showProperty (StepProperty::at (kind)); };
        addAndMakeVisible (tab);
    }
    getTab (property.getKind()).setToggleState (true, juce::dontSendNotification);

    setWantsKeyboardFocus (true);
    setOpaque (false);
}

void StepLane::showPattern (int newPattern)
{
    pattern = newPattern;
    repaint();
}

void StepLane::showRow (int newVoice)
{
    voice = newVoice;
    repaint();
}

// The cursor is a column, not a step: on another page it stays in place and points at that page's
// step.
void StepLane::showPage (int newPage)
{
    page = newPage;
    repaint();
}

void StepLane::showProperty (StepProperty newProperty)
{
    property = newProperty;
    // The radio group puts out the tab lit before. Without a notification, lighting this one
    // doesn't count as a click.
    getTab (property.getKind()).setToggleState (true, juce::dontSendNotification);
    repaint();
}

juce::Rectangle<int> StepLane::body() const
{
    return SequencerLayout::laneParts (getLocalBounds()).body;
}

juce::Rectangle<int> StepLane::columnBounds (int column) const
{
    return SequencerLayout::column (body(), column);
}

int StepLane::stepIndex (int column) const noexcept
{
    return page * SequencerLayout::stepsPerPage + column;
}

Step StepLane::stepAt (int column) const noexcept
{
    return bank.step (pattern, voice, stepIndex (column));
}

void StepLane::setStep (int column, Step step)
{
    // A drag sends the same value many times; only a real change is stored and reported.
    if (step == stepAt (column))
        return;

    bank.setStep (pattern, voice, stepIndex (column), step);
    repaint();
    if (onEdit)
        onEdit();
}

// The lowest pixel row gives the property's minimum, the highest its maximum.
int StepLane::valueAtHeight (int y) const noexcept
{
    const auto area = body();
    // The bottom edge is exclusive, hence the - 1 in both terms, and the body must be more than
    // one pixel high. In a body of 101 pixels with a range of 0 to 100, a point 25 pixels above
    // the lowest row gives 25. Points above or below the body are held to the ends of the range.
    const float share = juce::jlimit (0.0f, 1.0f, static_cast<float> (area.getBottom() - 1 - y) / static_cast<float> (area.getHeight() - 1));
    return property.minimum() + juce::roundToInt (share * static_cast<float> (property.maximum() - property.minimum()));
}

// Every column from the one drawn last to this one takes the value.
void StepLane::drawTo (int column, int y)
{
    // A condition isn't read from the height: a drag spreads the one that the click chose.
    const int value = property == StepProperty (StepProperty::condition) ? drawnCondition : valueAtHeight (y);
    const int direction = column >= lastDrawnColumn ? 1 : -1;
    // A fast drag can skip columns, so the gap is filled: from column 3 to 6 it writes 3, 4, 5 and
    // 6, all with the newest value. The test for the end comes after the write, so a drag within
    // one column still writes it.
    for (int each = lastDrawnColumn;; each += direction)
    {
        setStep (each, property.withValue (stepAt (each), value));
        if (each == column)
            break;
    }
    lastDrawnColumn = column;
    cursorColumn = column;
    repaint();
}

void StepLane::clickCondition (int column, const juce::ModifierKeys& mods)
{
    if (mods.isPopupMenu())
    {
        conditionMenu (column).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
        return;
    }

    // Values run from 0 to the maximum. Shift steps back by adding places - 1, which avoids a
    // negative remainder: with 10 places, 0 becomes 9, and without shift 9 becomes 0.
    const int places = property.maximum() + 1;
    const int value = property.valueOf (stepAt (column));
    // Kept for drawTo(), which gives it to the columns dragged over next.
    drawnCondition = (value + (mods.isShiftDown() ? places - 1 : 1)) % places;
    setStep (column, property.withValue (stepAt (column), drawnCondition));
}

// Always, FILL and !FILL (the list's last two) first, then a column for each
// B of the A:B pairs.
juce::PopupMenu StepLane::conditionMenu (int column)
{
    // Named outright instead of using the lane's property, so that an item still sets a condition
    // if another property is shown by the time it is chosen.
    const StepProperty conditions (StepProperty::condition);
    const int current = conditions.valueOf (stepAt (column));
    const auto safeThis = juce::Component::SafePointer<StepLane> (this);

    juce::PopupMenu menu;
    const auto add = [&] (int value)
    {
        // The item copies what it needs, as it runs after this method has returned, perhaps after
        // the lane is gone. It reads the step again when chosen, so earlier edits to it aren't
        // overwritten by an old copy.
        menu.addItem (conditions.describe (value), true, value == current, [safeThis, column, value]
        {
            if (safeThis != nullptr)
                safeThis->setStep (column, StepProperty (StepProperty::condition).withValue (safeThis->stepAt (column), value));
        });
    };

    add (0);
    add (conditions.maximum() - 1);
    add (conditions.maximum());
    menu.addSeparator();
    for (int value = 1; value < conditions.maximum() - 1; ++value)
    {
        add (value);
        // Looks one value ahead: where 1:3 follows 2:2, the break goes between them. After the
        // last pair the next value is FILL, which is no cycle, so no empty column is added.
        const auto next = conditions.withValue (Step::on(), value + 1).condition;
        if (next.kind == StepCondition::Kind::cycle && next.a == 1)
            menu.addColumnBreak();
    }
    return menu;
}

void StepLane::changeValue (int delta)
{
    const auto step = stepAt (cursorColumn);
    // Lowering the velocity of an off step does nothing, while raising it goes through. The other
    // properties can be changed on an off step in both directions.
    if (property == StepProperty (StepProperty::velocity) && ! step.isOn() && delta < 0)
        return;
    setStep (cursorColumn, property.withValue (step, property.valueOf (step) + delta));
}

void StepLane::moveCursor (int delta)
{
    // The cursor stops at the page's ends and doesn't turn the page.
    cursorColumn = juce::jlimit (0, SequencerLayout::stepsPerPage - 1, cursorColumn + delta);
    repaint();
}

void StepLane::mouseDown (const juce::MouseEvent& event)
{
    const auto area = body();
    const int column = SequencerLayout::columnAt (area, event.x);
    // Cleared first, so that a press outside the columns, on the readout for instance, can't start
    // a drag that writes steps.
    drawing = false;
    if (column < 0 || event.y < area.getY())
        return;

    drawing = true;
    // Both are set before drawTo(), which would otherwise fill from the column where the last drag
    // ended.
    cursorColumn = lastDrawnColumn = column;
    if (property == StepProperty (StepProperty::condition))
        clickCondition (column, event.mods);
    else
        drawTo (column, event.y);
    repaint();
}

void StepLane::mouseDrag (const juce::MouseEvent& event)
{
    if (! drawing || event.mods.isPopupMenu())
        return;

    const auto area = body();
    // A drag beyond the left or right edge goes on in the outermost column. The right edge is
    // exclusive, hence the - 1.
    const int x = juce::jlimit (area.getX(), area.getRight() - 1, event.x);
    const int column = SequencerLayout::columnAt (area, x);
    if (column >= 0)
        drawTo (column, event.y);
}

bool StepLane::keyPressed (const juce::KeyPress& key)
{
    const int amount = key.getModifiers().isShiftDown() ? bigStep : 1;
    // Page up and page down go round the properties. Adding numKinds - 1 steps back without going
    // negative: with 5 kinds, 0 becomes 4.
    const int kind = static_cast<int> (property.getKind());

    if (key.isKeyCode (juce::KeyPress::leftKey))
        moveCursor (-1);
    else if (key.isKeyCode (juce::KeyPress::rightKey))
        moveCursor (1);
    else if (key.isKeyCode (juce::KeyPress::upKey))
        changeValue (amount);
    else if (key.isKeyCode (juce::KeyPress::downKey))
        changeValue (-amount);
    else if (key.isKeyCode (juce::KeyPress::pageUpKey))
        showProperty (StepProperty::at ((kind + StepProperty::numKinds - 1) % StepProperty::numKinds));
    else if (key.isKeyCode (juce::KeyPress::pageDownKey))
        showProperty (StepProperty::at ((kind + 1) % StepProperty::numKinds));
    else if (key.isKeyCode (juce::KeyPress::returnKey))
        setStep (cursorColumn, stepAt (cursorColumn).clicked());
    else
        return false;
    // Reached only for a key used here; false above lets JUCE offer the key to the parent
    // components.
    return true;
}

void StepLane::resized()
{
    const auto parts = SequencerLayout::laneParts (getLocalBounds());
    for (size_t kind = 0; kind < tabs.size(); ++kind)
        tabs[kind].setBounds (parts.tabs[kind]);
}

void StepLane::paint (juce::Graphics& g)
{
    paintReadout (g);
    for (int column = 0; column < SequencerLayout::stepsPerPage; ++column)
        paintColumn (g, column);
}

void StepLane::paintReadout (juce::Graphics& g) const
{
    const auto& theme = osk::ui::mutableTheme();
    // Each removeFromTop() shortens the area, so the order of the blocks below sets the lines from
    // top to bottom.
    auto area = SequencerLayout::laneParts (getLocalBounds()).readout.reduced (4, 2);
    const auto step = stepAt (cursorColumn);

    g.setColour (theme.accent);
    g.setFont (osk::ui::monoFont (theme.labelSize, true));
    g.drawText (Drum::shortName[voice], area.removeFromTop (16), juce::Justification::centredLeft);

    g.setColour (theme.textDim);
    g.setFont (osk::ui::monoFont (theme.smallSize, true));
    // Steps are counted from 1 for the reader: index 19 shows as STEP 20.
    g.drawText ("STEP " + juce::String (stepIndex (cursorColumn) + 1), area.removeFromTop (16), juce::Justification::centredLeft);

    g.setColour (theme.text);
    g.setFont (osk::ui::sansFont (theme.titleSize, true));
    g.drawText (property.describe (property.valueOf (step)), area.removeFromTop (30), juce::Justification::centredLeft);

    g.setColour (theme.textFaint);
    g.setFont (osk::ui::sansFont (theme.smallSize, false));
    g.drawText (property == StepProperty (StepProperty::condition) ? "click: next, right: list" : "click or drag to set",
                area.removeFromBottom (14), juce::Justification::centredLeft);
}

void StepLane::paintColumn (juce::Graphics& g, int column) const
{
    const auto& theme = osk::ui::mutableTheme();
    const auto area = columnBounds (column).reduced (2, 0).toFloat();
    const auto step = stepAt (column);
    const bool played = stepIndex (column) < bank.playedLength (pattern, voice);

    // Past the played length only the background fades, to 0.55 * 0.4 = 0.22; the bar's own alpha
    // tells on from off.
    g.setColour (theme.track.withMultipliedAlpha (played ? 0.55f : 0.55f * pastLengthAlpha));
    g.fillRoundedRectangle (area, columnCorner);

    {
        // Limits the clipping to this block. Without it the outline below and the columns after it
        // would be clipped to this column too.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area.toNearestInt());
        paintBar (g, area, step);
    }

    if (column == cursorColumn)
    {
        // The brighter, thicker outline tells that the keys now go to the lane.
        g.setColour (hasKeyboardFocus (false) ? theme.accentBright : theme.outline);
        g.drawRoundedRectangle (area.reduced (0.5f), columnCorner, hasKeyboardFocus (false) ? 1.5f : 1.0f);
    }
}

void StepLane::paintBar (juce::Graphics& g, juce::Rectangle<float> area, const Step& step) const
{
    const auto& theme = osk::ui::mutableTheme();
    const float alpha = step.isOn() ? 1.0f : offAlpha;
    const int value = property.valueOf (step);
    // The value's place in its range, from 0 at the minimum to 1 at the maximum.
    const float share = static_cast<float> (value - property.minimum()) / static_cast<float> (property.maximum() - property.minimum());

    switch (property.getKind())
    {
        case StepProperty::velocity:
            // An off step shows no velocity bar at all; the other properties show theirs faintly.
            if (step.isOn())
            {
                g.setColour (StepLook::fill (step));
                g.fillRect (area.withTop (area.getBottom() - juce::jmax (minimumBar, share * area.getHeight())));
            }
            break;

        case StepProperty::chance:
            g.setColour (theme.accentDim.withMultipliedAlpha (alpha));
            // At the minimum the share is 0, and the minimum bar keeps a sliver visible.
            g.fillRect (area.withTop (area.getBottom() - juce::jmax (minimumBar, share * area.getHeight())));
            break;

        case StepProperty::ratchet:
        {
            // The blocks and the gaps between them fill the height exactly: 86 pixels for 4 blocks
            // give (86 - 6) / 4 = 20 each. They stack from the bottom, the first one's top 20
            // above it, the second's 42.
            const float block = (area.getHeight() - (Step::maximumRatchet - 1) * ratchetGap) / Step::maximumRatchet;
            g.setColour (theme.accentDim.withMultipliedAlpha (alpha));
            for (int hit = 0; hit < value; ++hit)
                g.fillRect (area.withTop (area.getBottom() - static_cast<float> (hit + 1) * (block + ratchetGap) + ratchetGap).withHeight (block));
            break;
        }

        case StepProperty::nudge:
        {
            const float middle = area.getCentreY();
            // Measured from the middle, where 0 lies when the range is symmetric. From -50 to 50
            // and 80 pixels high, 25 has a share of 0.75 and reaches 20 pixels up. For -25 the
            // reach is -20, so the bar starts at the middle and runs 20 down.
            const float reach = (share - 0.5f) * area.getHeight();
            g.setColour (theme.textFaint);
            g.fillRect (area.withY (middle).withHeight (1.0f));
            g.setColour (theme.secondary.withMultipliedAlpha (alpha));
            if (value != 0)
                g.fillRect (area.withTop (juce::jmin (middle, middle - reach)).withHeight (std::abs (reach)));
            break;
        }

        case StepProperty::condition:
            // Value 0, the step that always plays, stays faint so that real conditions stand out.
            g.setColour ((value == 0 ? theme.textFaint : theme.secondaryBright).withMultipliedAlpha (alpha));
            g.setFont (osk::ui::monoFont (theme.smallSize, true));
            g.drawText (property.abbreviate (value), area, juce::Justification::centred);
            break;
    }
}
