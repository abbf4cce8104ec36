#pragma once

#include "seq/LiveControls.h"
#include "ui/ContextMenuControl.h"
#include "ui/RowLengthBox.h"
#include "ui/RowSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What stands left of a row of the grid: the voice's name, which a click
// selects for the lane (drawn lit while selected, and faint while the row is
// silenced by a mute or another row's solo), the row's length, and its mute
// and solo switches.
class RowControls : public juce::Component
{
public:
    RowControls (PatternBank& patterns, LiveControls& live, int voice);

    void showPattern (int pattern);
    void showSelected (bool isSelected);
    // The mutes and solos as they stand, which any thread may have switched.
    void showLive();

    // Called when the name is clicked.
    std::function<void()> onSelect;
    // Called after the length, the mute or the solo has changed.
    std::function<void()> onEdit;

    RowLengthBox& getLengthBox() noexcept { return lengthBox; }
    ContextMenuControl<RowSwitch>& getMuteButton() noexcept { return muteButton; }
    RowSwitch& getSoloButton() noexcept { return soloButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    void setUpSwitch (RowSwitch& button, std::function<void()> toggle);
    void edited();

    LiveControls& live;
    const int voice;
    bool selected = false, plays = true;
    RowLengthBox lengthBox;
    ContextMenuControl<RowSwitch> muteButton;
    RowSwitch soloButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowControls)
};
