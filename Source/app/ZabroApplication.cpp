#include "ZabroApplication.h"

#include "AppCommandLine.h"
#include "state/SettingsFiles.h"
#include "AppWindow.h"
#include "DisplayCheck.h"
#include "SystemCloseRequests.h"

#include <iostream>

namespace
{
    constexpr int noDisplayExitCode = 1;
}

ZabroApplication::ZabroApplication()
{
    appProperties.setStorageParameters (SettingsFiles::app());
}

ZabroApplication::~ZabroApplication() = default;

const juce::String ZabroApplication::getApplicationName()    { return JucePlugin_Name; }
const juce::String ZabroApplication::getApplicationVersion() { return JucePlugin_VersionString; }
bool ZabroApplication::moreThanOneInstanceAllowed()          { return true; }
void ZabroApplication::anotherInstanceStarted (const juce::String&) {}

// Up to here the framework has only made its message loop: nothing has
// reached the display or an audio device yet. Both are opened by the window.
void ZabroApplication::initialise (const juce::String&)
{
    if (const auto exitCode = AppCommandLine::answer (getCommandLineParameterArray()))
    {
        quitWith (*exitCode);
        return;
    }

    // Checked before the window is made, which opens the audio device first.
    if (const auto problem = DisplayCheck::findProblem(); problem.isNotEmpty())
    {
        std::cerr << AppCommandLine::programName << ": " << problem << std::endl;
        quitWith (noDisplayExitCode);
        return;
    }

    SystemCloseRequests::takeAsQuit();
    mainWindow = std::make_unique<AppWindow> (getApplicationName(), *appProperties.getUserSettings(),
                                              AppCommandLine::zoom (getCommandLineParameterArray()));
    mainWindow->setVisible (true);
}

void ZabroApplication::quitWith (int exitCode)
{
    setApplicationReturnValue (exitCode);
    quit();
}

void ZabroApplication::shutdown()
{
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void ZabroApplication::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->saveState();

    // A modal dialog (the audio settings) is closed first; quitting waits for it.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }
    else
    {
        quit();
    }
}

START_JUCE_APPLICATION (ZabroApplication)
