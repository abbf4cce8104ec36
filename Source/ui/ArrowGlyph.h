#pragma once

#include <juce_graphics/juce_graphics.h>

// The small chevron that marks the end of a box a click steps down or up (a
// row's length, the song's values) or a list scrolls from, stroked in the
// graphics' colour at the centre of the area.
namespace ArrowGlyph
{
    void paint (juce::Graphics& g, juce::Rectangle<float> area, bool pointsRight);
}
