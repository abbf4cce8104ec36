/*
 * Shows and edits one row's length in the bank for the pattern last given to showPattern. Clicks
 * on the ends, drags, the wheel and the menu all go through setRowLength, which stores the value,
 * repaints and calls onEdit. Press, drag and release share lengthAtMouseDown and dragging, which
 * mouseDown resets.
 */
#include "RowLengthBox.h"

#include "ui/StepperBox.h"
#include "ui/Theme.h"

namespace
{
    constexpr int pixelsPerStep = 5;        // of a vertical drag
    constexpr int dragThreshold = 3;
}

RowLengthBox::RowLengthBox (PatternBank& patterns, int rowVoice)
    : bank (patterns), voice (rowVoice)
{
    setRepaintsOnMouseActivity (true);
}

void RowLengthBox::showPattern (int newPattern)
{
    pattern = newPattern;
    repaint();
}

bool RowLengthBox::follows() const noexcept
{
    return bank.rowLength (pattern, voice) == PatternBank::followsPattern;
}

void RowLengthBox::setRowLength (int length)
{
    // Compares the stored setting, not the length played: a row following a 16-step pattern still
    // takes 16 as its own, while setting the same own length twice calls onEdit once.
    if (length == bank.rowLength (pattern, voice))
        return;

    bank.setRowLength (pattern, voice, length);
    repaint();
    if (onEdit)
        onEdit();
}

void RowLengthBox::stepBy (int delta)
{
    // Starts from the length heard, so one step up on a row following a 16-step pattern gives it
    // 17 of its own.
    setRowLength (juce::jlimit (1, PatternBank::maxLength, bank.playedLength (pattern, voice) + delta));
}

juce::PopupMenu RowLengthBox::lengthMenu()
{
    juce::PopupMenu menu;
    // The menu may outlive this box, so its actions hold a SafePointer and do nothing once the box
    // is gone.
    const auto safeThis = juce::Component::SafePointer<RowLengthBox> (this);
    const auto choose = [safeThis] (int length)
    {
        return [safeThis, length]
        {
            if (safeThis != nullptr)
                safeThis->setRowLength (length);
        };
    };

    menu.addItem ("Follows the pattern (" + juce::String (bank.length (pattern)) + ")", true, follows(), choose (PatternBank::followsPattern));
    menu.addSeparator();
    const int own = bank.rowLength (pattern, voice);
    StepperBox::addValues (menu, 1, PatternBank::maxLength, own, true, [] (int length) { return juce::String (length); },
                           [choose] (int length) { choose (length)(); });
    return menu;
}

void RowLengthBox::paint (juce::Graphics& g)
{
    const auto& theme = osk::ui::mutableTheme();
    StepperBox::paint (g, getLocalBounds().toFloat(), { isMouseOver() ? theme.track : theme.surface, theme.textFaint, follows() ? theme.textDim : theme.accent },
                       juce::String (bank.playedLength (pattern, voice)));
}

void RowLengthBox::mouseDown (const juce::MouseEvent&)
{
    lengthAtMouseDown = bank.playedLength (pattern, voice);
    dragging = false;
}

void RowLengthBox::mouseDrag (const juce::MouseEvent& event)
{
    const int rise = -event.getDistanceFromDragStartY();
    // Once begun, a drag stays one even if the mouse comes back to its start, so the release isn't
    // taken for a click.
    dragging = dragging || std::abs (rise) >= dragThreshold;
    // Counts from the length at the press, so moves don't add up: from 16, a rise of 12 pixels
    // gives 16 + 12 / 5 = 18, and returning gives 16 again.
    if (dragging)
        setRowLength (juce::jlimit (1, PatternBank::maxLength, lengthAtMouseDown + rise / pixelsPerStep));
}

void RowLengthBox::mouseUp (const juce::MouseEvent& event)
{
    // A drag has already made its changes, and releasing outside the box cancels the click.
    if (dragging || ! getLocalBounds().contains (event.getPosition()))
        return;

    if (const int step = StepperBox::stepAt (event.x, getWidth()); step != 0)
        stepBy (step);
    else
        lengthMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}

void RowLengthBox::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (const int step = StepperBox::wheelStep (wheel); step != 0)
        stepBy (step);
}
