#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
    class StandaloneFilterWindow;
}

// The Standalone app: the plug-in in the framework's standalone window, with
// its audio and MIDI settings, as the framework's own app shows it. Before it
// opens anything it answers its command line and checks that it can show a
// window.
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
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
