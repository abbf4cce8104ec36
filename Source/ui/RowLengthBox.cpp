#include "RowLengthBox.h"

#include "ui/ArrowGlyph.h"
#include "ui/SequencerLayout.h"
#include "ui/Theme.h"

namespace
{
    constexpr int pixelsPerStep = 5;        // of a vertical drag
    constexpr int dragThreshold = 3;
    constexpr int lengthsPerMenuColumn = 8;
    constexpr float corner = 3.0f;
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
    if (length == bank.rowLength (pattern, voice))
        return;

    bank.setRowLength (pattern, voice, length);
    repaint();
    if (onEdit)
        onEdit();
}

void RowLengthBox::stepBy (int delta)
{
    setRowLength (juce::jlimit (1, PatternBank::maxLength, bank.playedLength (pattern, voice) + delta));
}

juce::PopupMenu RowLengthBox::lengthMenu()
{
    juce::PopupMenu menu;
    const auto safeThis = juce::Component::SafePointer<RowLengthBox> (this);
    const auto choose = [safeThis] (int length)
    {
        return [safeThis, length]
        {
            if (safeThis != nullptr)
                safeThis->setRowLength (length);
        };
    };

    const int own = bank.rowLength (pattern, voice);
    menu.addItem ("Follows the pattern (" + juce::String (bank.length (pattern)) + ")", true, follows(), choose (PatternBank::followsPattern));
    menu.addSeparator();
    for (int length = 1; length <= PatternBank::maxLength; ++length)
    {
        menu.addItem (juce::String (length), true, length == own, choose (length));
        if (length % lengthsPerMenuColumn == 0 && length < PatternBank::maxLength)
            menu.addColumnBreak();
    }
    return menu;
}

void RowLengthBox::paint (juce::Graphics& g)
{
    const auto& theme = osk::ui::mutableTheme();
    const auto area = getLocalBounds().toFloat();
    constexpr auto arrowWidth = static_cast<float> (SequencerLayout::lengthArrowWidth);

    g.setColour (isMouseOver() ? theme.track : theme.surface);
    g.fillRoundedRectangle (area, corner);

    g.setColour (theme.textFaint);
    ArrowGlyph::paint (g, area.withWidth (arrowWidth), false);
    ArrowGlyph::paint (g, area.withTrimmedLeft (area.getWidth() - arrowWidth), true);

    g.setColour (follows() ? theme.textDim : theme.accent);
    g.setFont (osk::ui::monoFont (theme.labelSize, true));
    g.drawText (juce::String (bank.playedLength (pattern, voice)), area.reduced (arrowWidth - 2.0f, 0.0f), juce::Justification::centred);
}

void RowLengthBox::mouseDown (const juce::MouseEvent&)
{
    lengthAtMouseDown = bank.playedLength (pattern, voice);
    dragging = false;
}

void RowLengthBox::mouseDrag (const juce::MouseEvent& event)
{
    const int rise = -event.getDistanceFromDragStartY();
    dragging = dragging || std::abs (rise) >= dragThreshold;
    if (dragging)
        setRowLength (juce::jlimit (1, PatternBank::maxLength, lengthAtMouseDown + rise / pixelsPerStep));
}

void RowLengthBox::mouseUp (const juce::MouseEvent& event)
{
    if (dragging || ! getLocalBounds().contains (event.getPosition()))
        return;

    if (event.x < SequencerLayout::lengthArrowWidth)
        stepBy (-1);
    else if (event.x >= getWidth() - SequencerLayout::lengthArrowWidth)
        stepBy (1);
    else
        lengthMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}

void RowLengthBox::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY != 0.0f)
        stepBy (wheel.deltaY > 0.0f ? 1 : -1);
}
