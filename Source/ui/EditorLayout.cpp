/*
 * Cuts the window's bounds into one rectangle per control by removing strips from a shrinking
 * area. The header goes first, then the footer, and the drum rows share what lies between. The
 * order of the cuts sets the places, since each one starts from what the earlier ones left.
 */
#include "EditorLayout.h"

namespace
{
    constexpr int margin = 18;
    constexpr int headerHeight = 56;
    constexpr int brandWidth = 300;   // left of the header, kept free for the painted title
    constexpr int presetWidth = 160;
    constexpr int meterWidth = 60;
    constexpr int sequencerSwitchWidth = 120;
    constexpr int footerHeight = 96;
    constexpr int masterKnobWidth = 100;
    constexpr int headerGap = 6;
    constexpr int triggerWidth = 92;
}

EditorLayout EditorLayout::compute (juce::Rectangle<int> localBounds)
{
    EditorLayout layout;
    auto area = localBounds.reduced (margin, margin);

    auto header = area.removeFromTop (headerHeight);
    header.removeFromLeft (brandWidth);
    // The inset turns the 160 by 56 cut into a 152 by 28 box, centred in the header's height.
    layout.presetBox = header.removeFromRight (presetWidth).reduced (4, 14);
    layout.outputMeter = header.removeFromRight (meterWidth).reduced (4, 6);
    layout.sequencerSwitch = header.removeFromRight (sequencerSwitchWidth).reduced (4, 14);

    auto footer = area.removeFromBottom (footerHeight);
    layout.driveKnob = footer.removeFromLeft (masterKnobWidth).reduced (6, 6);
    layout.volumeKnob = footer.removeFromLeft (masterKnobWidth).reduced (6, 6);

    area.removeFromTop (headerGap);
    // Whole-number division: 403 pixels over 8 voices would give rows of 50, and the 3 left over
    // stay empty above the footer.
    const int rowHeight = area.getHeight() / Drum::numVoices;

    for (auto& row : layout.rows)
    {
        auto band = area.removeFromTop (rowHeight).reduced (0, 3);
        row.trigger = band.removeFromLeft (triggerWidth).reduced (4, 10);
        const int knobWidth = band.getWidth() / 3;
        row.level = band.removeFromLeft (knobWidth).reduced (4, 0);
        row.tune = band.removeFromLeft (knobWidth).reduced (4, 0);
        row.decay = band.removeFromLeft (knobWidth).reduced (4, 0);
    }

    return layout;
}
