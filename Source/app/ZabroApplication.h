#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AppWindow;

// The Standalone app: the plug-in and its sequencer panel in one window, with
// the framework's audio and MIDI settings. Before it opens anything it
// answers its command line and checks that it can show a window.
class ZabroApplication : public juce::JUCEApplication
{
public:
    ZabroApplication();
    ~ZabroApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String&) override;

    void initialise (const juce::String&) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    // Ends the app before its event loop starts.
    void quitWith (int exitCode);

    juce::ApplicationProperties appProperties;
    std::unique_ptr<AppWindow> mainWindow;
};
