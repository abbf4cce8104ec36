#pragma once

#include <juce_graphics/juce_graphics.h>

namespace osk::ui
{
    // The editor's palette and text sizes, shared by every component.
    struct Theme
    {
        juce::Colour background, panel, surface, track, outline;
        juce::Colour accent, accentBright, accentDim, accentDeep;
        juce::Colour secondary, secondaryBright;
        juce::Colour text, textDim, textFaint;
        juce::Colour danger, positive;

        float radius;
        float ringThickness;  // knob ring width as a fraction of the knob radius
        float gap;
        float titleSize, headingSize, labelSize, bodySize, smallSize;
    };

    // The built-in palette: near-black warm greys, an amber accent and a teal second accent.
    Theme obsidianTheme();

    // The process-wide theme, initialised from obsidianTheme() on first use.
    Theme& mutableTheme();

    // A bold face of the platform's default monospaced typeface.
    juce::Font monoFont (float size, bool bold);

    // The platform's default sans-serif typeface.
    juce::Font sansFont (float size, bool bold);
}
