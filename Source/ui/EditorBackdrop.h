#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The plug-in window's face: its background, the glow behind the header and
// the title. The window's controls are its children, laid out in its own
// unzoomed coordinates, so that the editor zooms the face as a whole.
class EditorBackdrop : public juce::Component
{
public:
    // The header is drawn across the first this many pixels of the width.
    explicit EditorBackdrop (int headerWidth);

    void paint (juce::Graphics& g) override;

private:
    const int headerWidth;
};
