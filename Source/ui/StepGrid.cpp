#include "StepGrid.h"

#include "ui/Theme.h"

namespace
{
    constexpr int stepsPerBeat = 4;
    constexpr int beatGap = 6;       // extra space before each beat's first step, so the beats read at a glance
    constexpr int cellGap = 3;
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

void StepGrid::showPlayingStep (int step)
{
    if (step != playingStep)
    {
        playingStep = step;
        repaint();
    }
}

float StepGrid::cellWidth() const
{
    const int beatGaps = (PatternBank::defaultLength / stepsPerBeat - 1) * beatGap;
    return static_cast<float> (getWidth() - labelWidth - beatGaps) / PatternBank::defaultLength;
}

float StepGrid::rowHeight() const
{
    return static_cast<float> (getHeight()) / Drum::numVoices;
}

int StepGrid::columnLeft (int index) const
{
    return labelWidth + (index / stepsPerBeat) * beatGap + juce::roundToInt (static_cast<float> (index) * cellWidth());
}

juce::Rectangle<int> StepGrid::cellBounds (int voice, int index) const
{
    const int top = juce::roundToInt (static_cast<float> (voice) * rowHeight());
    const int bottom = juce::roundToInt (static_cast<float> (voice + 1) * rowHeight());
    const int left = columnLeft (index);
    const int right = left + juce::roundToInt (cellWidth());
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom).reduced (cellGap / 2 + 1, cellGap);
}

juce::Colour StepGrid::cellColour (PatternBank::Step step, bool inPattern) const
{
    const auto& theme = osk::ui::mutableTheme();
    const auto colour = step == PatternBank::Step::accent() ? theme.accentBright
                      : step == PatternBank::Step::on()     ? theme.accentDim
                                                          : theme.track;
    return inPattern ? colour : colour.withMultipliedAlpha (dimmedAlpha);
}

void StepGrid::paint (juce::Graphics& g)
{
    const auto& theme = osk::ui::mutableTheme();
    const int length = bank.length (pattern);

    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        const auto firstCell = cellBounds (voice, 0);
        g.setColour (theme.textDim);
        g.setFont (osk::ui::monoFont (theme.labelSize, true));
        g.drawText (Drum::shortName[voice], 0, firstCell.getY(), labelWidth - cellGap, firstCell.getHeight(),
                    juce::Justification::centredLeft);

        for (int index = 0; index < PatternBank::defaultLength; ++index)
        {
            const auto cell = cellBounds (voice, index).toFloat();
            g.setColour (cellColour (bank.step (pattern, voice, index), index < length));
            g.fillRoundedRectangle (cell, cellCorner);

            if (index == playingStep)
            {
                g.setColour (theme.secondaryBright);
                g.drawRoundedRectangle (cell.reduced (0.5f), cellCorner, 1.5f);
            }
        }
    }
}

void StepGrid::mouseDown (const juce::MouseEvent& event)
{
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        for (int index = 0; index < PatternBank::defaultLength; ++index)
            if (cellBounds (voice, index).contains (event.getPosition()))
            {
                bank.cycleStep (pattern, voice, index);
                repaint();
                if (onEdit)
                    onEdit();
                return;
            }
}
