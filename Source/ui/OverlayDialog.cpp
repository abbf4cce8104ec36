/*
 * Shows a message, with an optional text field and switch, on a panel over a dimmed parent. Adding
 * the dialog to a parent sizes it and takes the keyboard focus. Clicks, Return and Escape all end
 * in answer(), which hides the dialog and passes the button's index, the text and the switch state
 * to the callback. Removing the dialog from its parent is left to the owner.
 */
#include "OverlayDialog.h"

#include "Theme.h"

namespace
{
    constexpr int panelWidth = 420;
    constexpr int padding = 16;
    constexpr int rowHeight = 28;
    constexpr int messageHeight = 44;
    constexpr int buttonWidth = 96;
}

OverlayDialog::OverlayDialog (const Options& optionsToUse, std::function<void (const Answer&)> onAnswerToUse)
    : options (optionsToUse), onAnswer (std::move (onAnswerToUse))
{
    const auto& theme = osk::ui::mutableTheme();

    messageLabel.setText (options.message, juce::dontSendNotification);
    messageLabel.setFont (osk::ui::sansFont (theme.bodySize, false));
    messageLabel.setColour (juce::Label::textColourId, theme.text);
    messageLabel.setMinimumHorizontalScale (0.8f);
    addAndMakeVisible (messageLabel);

    if (options.asksForText)
    {
        textField.setText (options.text, false);
        textField.selectAll();
        // A focused text field handles these two keys itself, so they are wired here as well as in
        // keyPressed().
        textField.onReturnKey = [this] { answer (0); };
        // The number of buttons is read when the key is pressed, so it does not matter that they
        // are created further down.
        textField.onEscapeKey = [this] { answer (buttons.size() - 1); };
        addAndMakeVisible (textField);
    }

    if (options.switchText.isNotEmpty())
    {
        switchButton.setButtonText (options.switchText);
        switchButton.setToggleState (options.switchOn, juce::dontSendNotification);
        addAndMakeVisible (switchButton);
    }

    for (int index = 0; index < options.buttons.size(); ++index)
    {
        auto* button = buttons.add (std::make_unique<juce::TextButton> (options.buttons[index]));
        button->onClick = [this, index] { answer (index); };
        addAndMakeVisible (button);
    }

    setWantsKeyboardFocus (true);
}

void OverlayDialog::answer (int button)
{
    // A hidden dialog has been answered already, so a second click or key press does not call back
    // again.
    if (! isVisible())
        return;

    setVisible (false);
    if (onAnswer != nullptr)
        onAnswer ({ button, textField.getText(), switchButton.getToggleState() });
}

// Covers the parent whole, so that nothing beneath takes a click meanwhile.
void OverlayDialog::parentHierarchyChanged()
{
    if (auto* parent = getParentComponent())
    {
        setBounds (parent->getLocalBounds());
        if (options.asksForText)
            textField.grabKeyboardFocus();
        else
            grabKeyboardFocus();
    }
}

juce::Rectangle<int> OverlayDialog::panelBounds() const
{
    // The three paddings are the top edge, the gap above the buttons and the bottom edge: 16 + 44
    // + 28 + 32 = 120 pixels. A text field makes it 156, a switch as well 184. resized() takes the
    // same parts off, so the two have to change together.
    int height = padding + messageHeight + rowHeight + 2 * padding;
    if (options.asksForText)
        height += rowHeight + padding / 2;
    if (options.switchText.isNotEmpty())
        height += rowHeight;
    return getLocalBounds().withSizeKeepingCentre (panelWidth, height);
}

void OverlayDialog::paint (juce::Graphics& g)
{
    const auto& theme = osk::ui::mutableTheme();
    g.fillAll (theme.background.withAlpha (0.7f));

    const auto panel = panelBounds().toFloat();
    g.setColour (theme.panel);
    g.fillRoundedRectangle (panel, theme.radius);
    g.setColour (theme.accentDim);
    // Half a pixel inwards keeps the one-pixel outline within the panel's edge.
    g.drawRoundedRectangle (panel.reduced (0.5f), theme.radius, 1.0f);
}

void OverlayDialog::resized()
{
    auto area = panelBounds().reduced (padding);
    messageLabel.setBounds (area.removeFromTop (messageHeight));
    if (options.asksForText)
    {
        textField.setBounds (area.removeFromTop (rowHeight));
        area.removeFromTop (padding / 2);
    }
    if (options.switchText.isNotEmpty())
        switchButton.setBounds (area.removeFromTop (rowHeight));

    auto buttonRow = area.removeFromBottom (rowHeight);
    // Placed from the right, last button first, so they read in list order from left to right. The
    // 388 pixels inside the padding hold three buttons.
    for (int index = buttons.size(); --index >= 0;)
    {
        buttons[index]->setBounds (buttonRow.removeFromRight (buttonWidth));
        buttonRow.removeFromRight (padding / 2);
    }
}

bool OverlayDialog::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
        answer (0);
    else if (key == juce::KeyPress::escapeKey)
        answer (buttons.size() - 1);
    else
        return false;
    return true;
}
