#pragma once

// A top-level X window of the host's, for a plug-in's editor to embed itself
// in. The plug-in draws through a display connection of its own. The first
// window sets Xlib up for threads, as hosts that embed editors do, and counts
// X errors instead of ending the process.
class ParentWindow
{
public:
    ParentWindow (int width, int height);
    ~ParentWindow();

    // Without a window manager, JUCE asks for window-manager atoms that were
    // never created and gets BadAtom back; any other error is a real one.
    static int unexpectedErrorCount();

    bool isOpen() const noexcept { return window != 0; }
    unsigned long id() const noexcept { return window; }

    ParentWindow (const ParentWindow&) = delete;
    ParentWindow& operator= (const ParentWindow&) = delete;

private:
    void* display = nullptr;
    unsigned long window = 0;
};
