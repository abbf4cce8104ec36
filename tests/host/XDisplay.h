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
