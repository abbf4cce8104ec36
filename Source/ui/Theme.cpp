/*
 * Builds the palette and sizes, and holds the single Theme that components read through a
 * reference. A change made through that reference reaches whatever reads it next, but what is
 * already painted keeps its old look until it is repainted.
 */
#include "Theme.h"

namespace osk::ui
{
    Theme obsidianTheme()
    {
        // The float members have no default values, so a new one must be assigned here or it is
        // read uninitialised.
        Theme theme;
        theme.background      = juce::Colour (0xFF0C0C0Eu);
        theme.panel           = juce::Colour (0xFF141417u);
        theme.surface         = juce::Colour (0xFF1A1A1Eu);
        theme.track           = juce::Colour (0xFF26262Bu);
        theme.outline         = juce::Colour (0xFF34343Bu);
        theme.accent          = juce::Colour (0xFFE8B24Cu);
        theme.accentBright    = juce::Colour (0xFFF3D38Au);
        theme.accentDim       = juce::Colour (0xFFC9922Fu);
        theme.accentDeep      = juce::Colour (0xFF8A2F1Cu);
        theme.secondary       = juce::Colour (0xFF37B9A8u);
        theme.secondaryBright = juce::Colour (0xFF7FE6D6u);
        theme.text            = juce::Colour (0xFFECEAE6u);
        theme.textDim         = juce::Colour (0xFFA6988Au);
        theme.textFaint       = juce::Colour (0xFF6F6357u);
        theme.danger          = juce::Colour (0xFFFF5C4Du);
        theme.positive        = juce::Colour (0xFF8FCB6Eu);
        theme.radius        = 12.0f;
        // A knob of radius 50 gets a ring 50 * 0.16 = 8 wide.
        theme.ringThickness = 0.16f;
        theme.gap           = 6.0f;
        theme.titleSize     = 22.0f;
        theme.headingSize   = 15.0f;
        theme.labelSize     = 12.0f;
        theme.bodySize      = 11.0f;
        theme.smallSize     = 10.0f;
        return theme;
    }

    Theme& mutableTheme()
    {
        // The language makes this first-use construction thread-safe, but not later writes through
        // the returned reference.
        static Theme theme = obsidianTheme();
        return theme;
    }

    juce::Font monoFont (float size, bool)
    {
        return juce::Font (juce::Font::getDefaultMonospacedFontName(), "Bold", size);
    }

    juce::Font sansFont (float size, bool bold)
    {
        return juce::Font (size, bold ? juce::Font::bold : juce::Font::plain);
    }
}
