#pragma once

// A top-level X window of the host's, for a plug-in's editor to embed itself
// in. The plug-in draws through a display connection of its own. The first
// window prepares the display as the JUCE test host does (HostPlatform.h):
// Xlib set up for threads, and X errors counted instead of ending the process.
class ParentWindow
{
public:
    ParentWindow (int width, int height);
    ~ParentWindow();

    bool isOpen() const noexcept { return window != 0; }
    unsigned long id() const noexcept { return window; }

    ParentWindow (const ParentWindow&) = delete;
    ParentWindow& operator= (const ParentWindow&) = delete;

private:
    void* display = nullptr;
    unsigned long window = 0;
};
