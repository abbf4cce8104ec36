#pragma once

#include "midi/MidiLearn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Shown over the window while a control waits to learn a control change:
// every learnable control outlined, the waiting one brightest, and the bound
// ones labelled with their CC. It lets every click through.
class LearnOutlines : public juce::Component
{
public:
    explicit LearnOutlines (const MidiLearn& learn);

    // A control that a CC can drive; forgotten when the control is deleted.
    void add (juce::Component& control, int target);

    void paint (juce::Graphics& g) override;

private:
    struct Outlined
    {
        juce::Component::SafePointer<juce::Component> control;
        int target;
    };

    const MidiLearn& learn;
    std::vector<Outlined> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnOutlines)
};
