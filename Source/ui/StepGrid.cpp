/*
 * Draws one page of the pattern straight from the bank and turns a click into a change of the step
 * beneath it. Painting and hit testing share cellBounds() and stepIndex(), so a click reaches the
 * step drawn there. The setters repaint only when their value differs, which makes repeated calls
 * cheap.
 */
#include "StepGrid.h"

#include "ui/SequencerLayout.h"
#include "ui/StepLook.h"
#include "ui/Theme.h"

namespace
{
    constexpr float cellCorner = 3.0f;
    constexpr float dimmedAlpha = 0.3f;
}

StepGrid::StepGrid (PatternBank& patterns)
    : bank (patterns)
{
    setOpaque (false);
}

void StepGrid::showPattern (int newPattern)
{
    if (newPattern != pattern)
    {
        pattern = newPattern;
        repaint();
    }
}

void StepGrid::showPage (int newPage)
{
    if (newPage != page)
    {
        page = newPage;
        repaint();
    }
}

void StepGrid::showPlayingSixteenth (std::int64_t sixteenth)
{
    if (sixteenth != playingSixteenth)
    {
        playingSixteenth = sixteenth;
        repaint();
    }
}

juce::Rectangle<int> StepGrid::cellBounds (int voice, int column) const
{
    return SequencerLayout::cell (getLocalBounds(), voice, column);
}

int StepGrid::stepIndex (int column) const noexcept
{
    // On page 1, column 3 is step 1 * 16 + 3 = 19.
    return page * SequencerLayout::stepsPerPage + column;
}

bool StepGrid::isPlaying (int voice, int index) const noexcept
{
    // Rows of different lengths drift apart: at sixteenth 20 a row of 12 plays step 8, a row of 16
    // step 4. The test for -1 matters for a length of 1, where -1 % 1 is 0 and would light the
    // first step.
    return playingSixteenth >= 0 && playingSixteenth % bank.playedLength (pattern, voice) == index;
}

void StepGrid::paintCell (juce::Graphics& g, int voice, int column) const
{
    const int index = stepIndex (column);
    const auto step = bank.step (pattern, voice, index);
    const auto cell = cellBounds (voice, column).toFloat();
    // Dimming is only a look: steps past the played length still react to clicks.
    const float alpha = index < bank.playedLength (pattern, voice) ? 1.0f : dimmedAlpha;

    g.setColour (StepLook::fill (step).withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (cell, cellCorner);
    if (step.isOn())
        StepLook::paintMarks (g, cell, step, alpha);

    if (isPlaying (voice, index))
    {
        g.setColour (osk::ui::mutableTheme().secondaryBright);
        g.drawRoundedRectangle (cell.reduced (0.5f), cellCorner, 1.5f);
    }
}

void StepGrid::paint (juce::Graphics& g)
{
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        for (int column = 0; column < SequencerLayout::stepsPerPage; ++column)
            paintCell (g, voice, column);
}

void StepGrid::mouseDown (const juce::MouseEvent& event)
{
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        for (int column = 0; column < SequencerLayout::stepsPerPage; ++column)
            if (cellBounds (voice, column).contains (event.getPosition()))
            {
                bank.cycleStep (pattern, voice, stepIndex (column));
                repaint();
                if (onEdit)
                    onEdit();
                // One click changes one step at most, and none when it falls outside the cells.
                return;
            }
}
