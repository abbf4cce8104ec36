/*
 * Runs the plug-in in a desktop window and keeps its state in the settings. The holder owns the
 * processor, the window owns the content, and the content refers to the processor, so a processor
 * is set up before its content is built and has to outlive it. takeProcessor() and showContent()
 * run in that order, both at start and in a reset. Changes in the panel and the close button go
 * through saveState().
 */
#include "AppWindow.h"

#include "AppSequencerSettings.h"
#include "ExamplePatterns.h"
#include "PluginProcessor.h"
#include "state/SequencerState.h"

namespace
{
    constexpr const char* windowXKey = "windowX";
    constexpr const char* windowYKey = "windowY";

    // The ids start at 1 because PopupMenu reports 0 when the menu is dismissed.
    enum MenuItem { audioSettings = 1, saveStateFile, loadStateFile, resetState };
}

AppWindow::AppWindow (const juce::String& title, juce::PropertySet& settings, std::optional<int> zoom)
    : juce::DocumentWindow (title,
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      appSettings (settings),
      holder (&settings, false)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    // Component's own version is named because ResizableWindow hides it with one that objects to
    // children added beside the content.
    juce::Component::addAndMakeVisible (optionsButton);
    optionsButton.setTriggeredOnMouseDown (true);
    optionsButton.setWantsKeyboardFocus (false);
    optionsButton.onClick = [this] { showOptionsMenu(); };

    takeProcessor();
    showContent (zoom);
    restorePosition();
}

AppWindow::~AppWindow()
{
    appSettings.setValue (windowXKey, getX());
    appSettings.setValue (windowYKey, getY());

    holder.stopPlaying();
    // The content goes while the holder's processor still exists: ~AppContent() reports the end of
    // its editor to that processor, and the base class would delete the content only after the
    // holder.
    clearContentComponent();
}

InstrumentModel& AppWindow::instrument()
{
    return dynamic_cast<ZabroProcessor&> (*holder.processor).getModel();
}

// The app's drum machine keeps its own time.
void AppWindow::takeProcessor()
{
    instrument().drumMachine().setFollowsHost (false);
    AppSequencerSettings::restore (appSettings, instrument().drumMachine());
    // restore() may just have removed the earlier pattern keys, so the patterns are written into
    // the plug-in's state at once.
    saveState();
}

void AppWindow::showContent (std::optional<int> zoom)
{
    content = new AppContent (*holder.processor, instrument(), ExamplePatterns::folder());
    if (zoom)
        content->getEditor().setZoom (*zoom);
    content->getPanel().onChange = [this] { saveState(); };
    setContentOwned (content, true);
}

void AppWindow::restorePosition()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (appSettings.containsKey (windowXKey) && appSettings.containsKey (windowYKey))
    {
        // Only the place is saved; the size comes from the content. A window saved at x 1900 and
        // now 1000 wide moves to x 920 on a display whose user area spans 0 to 1920.
        const juce::Rectangle<int> saved { appSettings.getIntValue (windowXKey), appSettings.getIntValue (windowYKey), getWidth(), getHeight() };
        setBounds (saved.constrainedWithin (displays.getDisplayForRect (saved)->userArea));
    }
    else
    {
        centreWithSize (getWidth(), getHeight());
    }
}

void AppWindow::saveState()
{
    holder.savePluginState();
    AppSequencerSettings::saveClockSync (appSettings, instrument().drumMachine());
}

void AppWindow::closeButtonPressed()
{
    saveState();
    juce::JUCEApplicationBase::quit();
}

// The space bar plays and stops, unless a control that types takes it; the
// keys of undo and redo step through the edits.
bool AppWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey && content != nullptr)
    {
        content->getPanel().togglePlaying();
        return true;
    }
    if (content != nullptr && content->getPanel().perform (UndoKeys::of (key)))
        return true;
    return juce::DocumentWindow::keyPressed (key);
}

void AppWindow::resized()
{
    juce::DocumentWindow::resized();
    optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
}

void AppWindow::showOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (audioSettings, "Audio/MIDI Settings...");
    menu.addSeparator();
    menu.addItem (saveStateFile, "Save current state...");
    menu.addItem (loadStateFile, "Load a saved state...");
    menu.addSeparator();
    menu.addItem (resetState, "Reset to default state");

    // The choice arrives after this method has returned, when the window may be gone; the
    // SafePointer is then null.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton),
                        [safeThis = juce::Component::SafePointer<AppWindow> (this)] (int chosen)
                        {
                            if (safeThis == nullptr)
                                return;
                            switch (chosen)
                            {
                                case audioSettings: safeThis->holder.showAudioSettingsDialog(); break;
                                case saveStateFile: safeThis->holder.askUserToSaveState(); break;
                                case loadStateFile: safeThis->holder.askUserToLoadState(); break;
                                case resetState:    safeThis->resetToDefaultState(); break;
                                default: break;
                            }
                        });
}

// The plug-in made anew with its default settings; the patterns and the
// window's zoom stay.
void AppWindow::resetToDefaultState()
{
    const int zoom = content->getEditor().getZoom();
    const auto patterns = SequencerState::write (instrument().drumMachine());
    holder.stopPlaying();
    clearContentComponent();
    // The window has deleted the content by now, and keyPressed() tests this pointer.
    content = nullptr;
    holder.deletePlugin();
    appSettings.removeValue ("filterState");

    holder.createPlugin();
    // The patterns go in before takeProcessor(), whose saveState() would otherwise store the new
    // plug-in's own patterns.
    SequencerState::restore (patterns, instrument().drumMachine());
    takeProcessor();
    showContent (zoom);
    holder.startPlaying();
}
