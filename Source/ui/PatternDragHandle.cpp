/*
 * Turns a mouse drag on a small grip into a file drag to other programs. Once the mouse has moved
 * far enough, writeFile supplies the file and the desktop's drag and drop takes over. The
 * dragStarted flag spans the whole gesture, so that one drag writes one file.
 */
#include "PatternDragHandle.h"

#include "ui/Theme.h"

namespace
{
    // In pixels: a click with a slight shake of the hand writes no file.
    constexpr int dragThreshold = 4;
    constexpr int gripRows = 4;
    constexpr float gripDot = 3.0f;
}

// The pointing hand: the framework draws its dragging hand on X11 from a GIF
// that its decoder reads out of bounds.
PatternDragHandle::PatternDragHandle()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PatternDragHandle::paint (juce::Graphics& g)
{
    const auto& theme = osk::ui::mutableTheme();
    const auto area = getLocalBounds().toFloat().reduced (1.0f);

    g.setColour (theme.outline);
    g.drawRoundedRectangle (area, theme.radius, 1.0f);

    // Two columns of dots: the usual sign of something to grab.
    g.setColour (isMouseOverOrDragging() ? theme.text : theme.textDim);
    // Four rows make five gaps: in a grip 32 pixels high, 30 / 5 puts the dots 6 apart.
    const float spacing = area.getHeight() / static_cast<float> (gripRows + 1);
    for (int row = 1; row <= gripRows; ++row)
        for (const float x : { area.getCentreX() - 3.0f, area.getCentreX() + 3.0f })
            g.fillEllipse (juce::Rectangle<float> (gripDot, gripDot).withCentre ({ x, area.getY() + spacing * static_cast<float> (row) }));
}

void PatternDragHandle::mouseDrag (const juce::MouseEvent& event)
{
    if (dragStarted || event.getDistanceFromDragStart() < dragThreshold || ! writeFile)
        return;

    // Set before the file is written, since further drag events keep coming. Without a file it
    // stays set until the button is released, so a failed write is not tried again at each
    // movement.
    dragStarted = true;
    const auto file = writeFile();
    if (file.existsAsFile())
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this,
                                                                    [safeThis = juce::Component::SafePointer<PatternDragHandle> (this)]
                                                                    {
                                                                        // The desktop's drag may end after the grip is gone,
                                                                        // hence the safe pointer.
                                                                        if (safeThis != nullptr)
                                                                            safeThis->dragStarted = false;
                                                                    });
}

void PatternDragHandle::mouseUp (const juce::MouseEvent&)
{
    dragStarted = false;
}
