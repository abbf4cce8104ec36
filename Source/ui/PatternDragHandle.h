#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A small grip that drags a file out of the window: dragged, it asks for the
// file and hands it to the desktop's drag and drop, for another program (a
// DAW's track) to take.
class PatternDragHandle : public juce::Component
{
public:
    PatternDragHandle();

    // Writes the file to drag; a File() when there is none.
    std::function<juce::File()> writeFile;

    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternDragHandle)
};
