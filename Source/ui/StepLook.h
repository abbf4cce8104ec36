#pragma once

#include "seq/Step.h"

#include <juce_graphics/juce_graphics.h>

// How a step looks on the grid: its cell's colour grows brighter with its
// velocity (a plain step, 100, has the on colour, an accent, 127, the bright
// one), and small marks show what more it holds: a ring in the top left
// corner a chance below 100 %, a corner in the top right a condition, dots
// along the bottom a ratchet (one a hit), and a bar from the middle the
// nudge, as far left or right as the step moves.
struct StepLook
{
    static juce::Colour fill (const Step& step);
    static void paintMarks (juce::Graphics& g, juce::Rectangle<float> cell, const Step& step, float alpha);
};
