#include "ZabroApplication.h"

#include "AppCommandLine.h"
#include "state/SettingsFiles.h"
#include "AppWindow.h"
#include "DisplayCheck.h"

#include <iostream>

#if JUCE_WINDOWS
 #include <windows.h>

namespace juce { extern HWND juce_messageWindowHandle; }
#endif

namespace
{
    constexpr int noDisplayExitCode = 1;

   #if JUCE_WINDOWS
    WNDPROC messageWindowProcedure = nullptr;

    // Windows asks a process to close (taskkill, the end of a session) by
    // sending WM_CLOSE to every top-level window it has, the framework's
    // hidden message window among them. Passed on, it would destroy that
    // window, and every message posted to the app after it would be lost,
    // the quit message too: the app would never quit. It is taken as the
    // system asking the app to quit.
    LRESULT CALLBACK messageWindowProcedureKeepingOpen (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_CLOSE)
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
            return 0;
        }
        return CallWindowProc (messageWindowProcedure, window, message, wParam, lParam);
    }

    void keepMessageWindowOpen()
    {
        messageWindowProcedure = reinterpret_cast<WNDPROC> (
            SetWindowLongPtr (juce::juce_messageWindowHandle, GWLP_WNDPROC,
                              reinterpret_cast<LONG_PTR> (&messageWindowProcedureKeepingOpen)));
    }
   #else
    void keepMessageWindowOpen() {}
   #endif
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

    keepMessageWindowOpen();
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
