/*
 * Lays out, draws and wires up the controls of one voice's row. Mute and solo live in the shared
 * LiveControls; the buttons and the plays flag mirror it, and showLive brings them up to date.
 * Edits of the length, the mute or the solo all end in edited, which tells the owner through
 * onEdit.
 */
#include "RowControls.h"

#include "ui/SequencerLayout.h"
#include "ui/Theme.h"

RowControls::RowControls (PatternBank& patterns, LiveControls& liveControls, int rowVoice)
    : live (liveControls), voice (rowVoice), lengthBox (patterns, rowVoice),
      muteButton ("M", osk::ui::mutableTheme().danger), soloButton ("S", osk::ui::mutableTheme().secondary)
{
    lengthBox.onEdit = [this] { edited(); };
    addAndMakeVisible (lengthBox);

    setUpSwitch (muteButton, [this] { live.setMuted (voice, ! live.isMuted (voice)); });
    setUpSwitch (soloButton, [this] { live.setSoloed (voice, ! live.isSoloed (voice)); });
    showLive();
}

void RowControls::setUpSwitch (RowSwitch& button, std::function<void()> toggle)
{
    // The toggle changes LiveControls first, showLive then reads the result back into the buttons,
    // and the owner hears last, when this row is already up to date. Other rows that a solo
    // silences need their own showLive.
    button.onClick = [this, toggle = std::move (toggle)]
    {
        toggle();
        showLive();
        edited();
    };
    addAndMakeVisible (button);
}

void RowControls::showPattern (int pattern)
{
    lengthBox.showPattern (pattern);
}

void RowControls::showSelected (bool isSelected)
{
    if (isSelected != selected)
    {
        selected = isSelected;
        repaint();
    }
}

void RowControls::showLive()
{
    // Sends no notification, so showing the state can't be taken for a click and toggle it again.
    muteButton.setToggleState (live.isMuted (voice), juce::dontSendNotification);
    soloButton.setToggleState (live.isSoloed (voice), juce::dontSendNotification);
    // Two differing bools, so flipping plays makes it match; an unchanged row isn't repainted.
    if (live.rowPlays (voice) != plays)
    {
        plays = ! plays;
        repaint();
    }
}

void RowControls::edited()
{
    if (onEdit)
        onEdit();
}

void RowControls::paint (juce::Graphics& g)
{
    const auto& theme = osk::ui::mutableTheme();
    const auto name = SequencerLayout::rowParts (getLocalBounds()).name;

    if (selected)
    {
        g.setColour (theme.accent.withAlpha (0.18f));
        g.fillRoundedRectangle (name.toFloat(), 3.0f);
        g.setColour (theme.accent);
        g.fillRect (name.withWidth (2));
    }

    // Selection wins over silence: a selected row that is muted keeps the bright name.
    g.setColour (selected ? theme.accentBright : plays ? theme.textDim : theme.textFaint);
    g.setFont (osk::ui::monoFont (theme.labelSize, true));
    g.drawText (Drum::shortName[voice], name.withTrimmedLeft (4), juce::Justification::centredLeft);
}

void RowControls::resized()
{
    const auto parts = SequencerLayout::rowParts (getLocalBounds());
    lengthBox.setBounds (parts.length);
    muteButton.setBounds (parts.mute);
    soloButton.setBounds (parts.solo);
}

void RowControls::mouseDown (const juce::MouseEvent& event)
{
    // The name is drawn by this component rather than being a child, so the click is tested
    // against its rectangle.
    if (SequencerLayout::rowParts (getLocalBounds()).name.contains (event.getPosition()) && onSelect)
        onSelect();
}
