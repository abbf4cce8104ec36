/*
 * On Windows, puts a procedure of its own in front of the framework's hidden message window:
 * WM_CLOSE is answered here, and other messages go on to the procedure that was there before.
 * Elsewhere the call does nothing.
 */
#include "SystemCloseRequests.h"

#include <juce_events/juce_events.h>

#if JUCE_WINDOWS
 #include <windows.h>

namespace juce { extern HWND juce_messageWindowHandle; }

namespace
{
    WNDPROC messageWindowProcedure = nullptr;

    LRESULT CALLBACK messageWindowProcedureTakingCloseAsQuit (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_CLOSE)
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
            return 0;
        }
        return CallWindowProc (messageWindowProcedure, window, message, wParam, lParam);
    }
}

void SystemCloseRequests::takeAsQuit()
{
    // SetWindowLongPtr returns the procedure it replaces. This may run only once: a second call
    // would store the replacement itself, which would then forward messages to itself without end.
    messageWindowProcedure = reinterpret_cast<WNDPROC> (
        SetWindowLongPtr (juce::juce_messageWindowHandle, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR> (&messageWindowProcedureTakingCloseAsQuit)));
}
#else
void SystemCloseRequests::takeAsQuit() {}
#endif
