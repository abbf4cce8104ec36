#pragma once

#include <cstdint>
#include <vector>

// What the test host does through the platform's own window system (X on
// Linux, Win32 on Windows), kept apart from JUCE's headers (Xlib's and
// Windows' macros clash with them). Windows are the native handles JUCE's
// peers give.

// Prepares the window system for a host that opens editors: on X, enables
// Xlib's thread support and installs an error handler that counts errors
// instead of exiting. Call before anything opens a window.
void prepareDisplayForHosting();

// Keeps the user's settings that the plug-in reads (its default zoom) apart
// from the user's and from every other test process's. On Linux, HOME becomes
// a folder of this process's own, removed when it exits; on Windows the run
// has a Wine prefix of its own, whose tests run one at a time. Call before
// the plug-in loads.
void keepUserSettingsApart();

// Window-system errors seen since prepareDisplayForHosting(); on X, other than
// the BadAtom errors that a display without a window manager gives.
int unexpectedDisplayErrorCount();

// Number of distinct pixel colours in an area of a window, read back from the
// window system; children drawn into the window (an embedded editor) are
// included. -1 when the window cannot be read.
int countDistinctColours (std::uintptr_t window, int x, int y, int width, int height);

// True when a window has a visible child window: an embedded editor's own.
bool hasViewableChild (std::uintptr_t window);

// Sends a left-button press and release at a point of a window to the deepest
// window lying there, as the window system routes a user's click. True when
// that is a child window (an embedded editor's own); false when there is none
// at the point or the window system cannot be reached.
bool clickAt (std::uintptr_t window, int x, int y);

// A window as the window system has it: its place relative to the window a
// search started from, its size, and how deep inside that window it lies
// (0 for that window itself, 1 for its children, and so on).
struct NativeWindowArea
{
    std::uintptr_t window = 0;
    int depth = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
};

// The window and every window inside it, each before its own children; empty
// when the window system cannot be reached.
std::vector<NativeWindowArea> windowTree (std::uintptr_t window);

// The size of the screen the windows are shown on; zeros when unknown.
NativeWindowArea screenArea();

// The opaque colours (0xFFRRGGBB) of an area of a window, row by row, read
// back from the window system with its children's drawing. Only what the
// screen shows can be read: empty when any of the area lies off the screen,
// the window is not shown, or the window system cannot be reached.
std::vector<std::uint32_t> readPixels (std::uintptr_t window, int x, int y, int width, int height);
