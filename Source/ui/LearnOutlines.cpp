/*
 * Frames each registered control and labels those with a binding. Controls are held by safe
 * pointers, which turn null on deletion, and paint() asks the MidiLearn for its state anew each
 * time.
 */
#include "ui/LearnOutlines.h"

#include "ui/Theme.h"

#include <algorithm>

namespace
{
    constexpr float labelHeight = 11.0f;
}

LearnOutlines::LearnOutlines (const MidiLearn& learnToShow)
    : learn (learnToShow)
{
    setInterceptsMouseClicks (false, false);
}

void LearnOutlines::add (juce::Component& control, int target)
{
    // Dropping deleted controls here keeps the list from growing when controls are rebuilt.
    controls.erase (std::remove_if (controls.begin(), controls.end(), [] (const auto& c) { return c.control == nullptr; }),
                    controls.end());
    controls.push_back ({ &control, target });
}

void LearnOutlines::paint (juce::Graphics& g)
{
    const auto& theme = osk::ui::mutableTheme();
    g.setFont (osk::ui::monoFont (labelHeight - 1.0f, true));

    for (const auto& [control, target] : controls)
    {
        // A control deleted since the last add() is still listed, as null.
        if (control == nullptr || ! control->isVisible())
            continue;

        // getLocalArea() converts from the control's own coordinates, so it may sit inside other
        // components.
        const auto area = getLocalArea (control, control->getLocalBounds()).toFloat().reduced (1.0f);
        const bool waiting = learn.learningTarget() == target;
        g.setColour (waiting ? theme.secondaryBright : theme.secondary.withAlpha (0.7f));
        g.drawRoundedRectangle (area, 3.0f, waiting ? 2.5f : 1.0f);

        if (const auto binding = learn.bindings().bindingOf (target))
        {
            const auto label = area.withHeight (labelHeight);
            // Filled in the outline's colour, which is still set.
            g.fillRect (label);
            g.setColour (theme.background);
            g.drawText ("CC " + juce::String (binding->cc), label, juce::Justification::centred, false);
        }
    }
}
