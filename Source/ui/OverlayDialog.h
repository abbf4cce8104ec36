#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A question or message drawn over the whole window it belongs to, inside
// it rather than as a window of its own (plug-in windows live inside the
// host's, where a separate window may open behind it). It can ask for a line
// of text and offer a switch; Return gives the first button, Escape the last.
class OverlayDialog : public juce::Component
{
public:
    struct Options
    {
        juce::String message;
        juce::StringArray buttons { "OK" };
        bool asksForText = false;
        juce::String text;                 // the text field's first contents
        juce::String switchText;           // empty: no switch
        bool switchOn = false;
    };

    struct Answer
    {
        int button = -1;                   // the index of the button pressed
        juce::String text;
        bool switchOn = false;
    };

    OverlayDialog (const Options& options, std::function<void (const Answer&)> onAnswer);

    // Presses a button, as a click on it does; the dialog hides itself first.
    void answer (int button);

    const juce::String& getMessage() const noexcept { return options.message; }
    juce::TextEditor& getTextField() noexcept { return textField; }
    juce::ToggleButton& getSwitch() noexcept { return switchButton; }
    int getNumButtons() const noexcept { return buttons.size(); }
    juce::TextButton& getButton (int index) { return *buttons[index]; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;

private:
    juce::Rectangle<int> panelBounds() const;

    Options options;
    std::function<void (const Answer&)> onAnswer;
    juce::Label messageLabel;
    juce::TextEditor textField;
    juce::ToggleButton switchButton;
    juce::OwnedArray<juce::TextButton> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayDialog)
};
