#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A user's presses, drags and releases handed to a component's own mouse
// handlers, as the framework hands them over: from the main mouse source, at
// positions in the component's coordinates, with the buttons and keys held.
// (No window is needed, so the framework's own routing, which asks the
// window system where the pointer is, is left out.)
namespace gestures
{
    inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
    inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
    inline const juce::ModifierKeys shiftClick { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

    inline juce::MouseEvent event (juce::Component& component, juce::Point<int> at, juce::Point<int> downAt,
                                   juce::ModifierKeys mods, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, downAt.toFloat(), now, 1, dragged };
    }

    inline void click (juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods = leftButton)
    {
        component.mouseDown (event (component, at, at, mods, false));
        component.mouseUp (event (component, at, at, mods, false));
    }

    // Pressed at one point, moved in even steps to another and released there.
    inline void drag (juce::Component& component, juce::Point<int> from, juce::Point<int> to, int steps = 8)
    {
        component.mouseDown (event (component, from, from, leftButton, false));
        for (int step = 1; step <= steps; ++step)
        {
            const auto at = from + (to - from) * step / steps;
            component.mouseDrag (event (component, at, from, leftButton, true));
        }
        component.mouseUp (event (component, to, from, leftButton, true));
    }

    inline void wheel (juce::Component& component, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        const auto centre = component.getLocalBounds().getCentre();
        component.mouseWheelMove (event (component, centre, centre, {}, false), details);
    }
}
