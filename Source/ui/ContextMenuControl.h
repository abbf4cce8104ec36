#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A control (a knob's slider, a button) whose context menu is its owner's: a
// right-click, or Shift+F10 while it has the keyboard focus, calls
// onContextMenu and neither clicks nor drags the control. Without a handler
// the control behaves as its base does.
template <typename Base>
class ContextMenuControl : public Base
{
public:
    using Base::Base;

    std::function<void()> onContextMenu;

    void mouseDown (const juce::MouseEvent& event) override
    {
        menuPress = event.mods.isPopupMenu() && onContextMenu != nullptr;
        if (menuPress)
            onContextMenu();
        else
            Base::mouseDown (event);
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        if (! menuPress)
            Base::mouseDrag (event);
    }

    void mouseUp (const juce::MouseEvent& event) override
    {
        if (! menuPress)
            Base::mouseUp (event);
        menuPress = false;
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (onContextMenu != nullptr && key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
        {
            onContextMenu();
            return true;
        }
        return Base::keyPressed (key);
    }

private:
    bool menuPress = false;
};
