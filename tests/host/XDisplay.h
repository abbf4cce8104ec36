#pragma once

#include <cstdint>

// Xlib calls, kept apart from JUCE's headers (Xlib's macros clash with them).

// Enables Xlib's thread support and installs an error handler that counts
// errors instead of exiting. Call before anything opens a display.
void prepareXForHosting();

// X errors seen since prepareXForHosting(), other than the BadAtom errors that
// a display without a window manager gives.
int unexpectedXErrorCount();

// Number of distinct pixel colours in an area of a window, read back from the
// X server; children drawn into the window (an embedded editor) are included.
// -1 when the display or the window cannot be read.
int countDistinctColours (std::uintptr_t window, int x, int y, int width, int height);

// True when a window has a mapped child window: an embedded editor's own.
bool hasViewableChild (std::uintptr_t window);

// Sends a left-button press and release at a point of a window to the deepest
// window lying there, as the server routes a user's click. True when that is a
// child window (an embedded editor's own); false when there is none at the
// point or the display cannot be reached.
bool clickAt (std::uintptr_t window, int x, int y);
