/*
 * Counts the distinct pixel values in a rectangle of a window, read back over an X connection
 * opened for that call alone. Separately, a process-wide handler tallies X errors in an atomic
 * counter, which starts counting once the setup function has installed the handler. Setup belongs
 * before other Xlib calls, because XInitThreads has to come first.
 */
#include "XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <memory>
#include <unordered_set>

namespace
{
    std::atomic<int> errors { 0 };

    // Without a window manager, JUCE asks for window-manager atoms that were
    // never created and gets BadAtom back; any other error is a real one.
    int countError (Display*, XErrorEvent* event)
    {
        if (event->error_code != BadAtom)
            ++errors;
        // Xlib ignores this value; what matters is returning, where the default handler would end
        // the process.
        return 0;
    }

    struct DisplayCloser
    {
        void operator() (Display* display) const { XCloseDisplay (display); }
    };

    struct ImageDestroyer
    {
        void operator() (XImage* image) const { XDestroyImage (image); }
    };
}

void prepareXForHosting()
{
    XInitThreads();
    XSetErrorHandler (countError);
}

int unexpectedXErrorCount()
{
    return errors.load();
}

int countDistinctColours (std::uintptr_t window, int x, int y, int width, int height)
{
    const std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));
    if (display == nullptr)
        return -1;

    // Declared after the display, so it is destroyed before the connection closes. A rectangle
    // reaching outside the window raises BadMatch and yields null.
    const std::unique_ptr<XImage, ImageDestroyer> image (XGetImage (display.get(), static_cast<Window> (window),
                                                                    x, y,
                                                                    static_cast<unsigned int> (width),
                                                                    static_cast<unsigned int> (height),
                                                                    AllPlanes, ZPixmap));
    if (image == nullptr)
        return -1;

    std::unordered_set<unsigned long> colours;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            colours.insert (XGetPixel (image.get(), column, row));

    return static_cast<int> (colours.size());
}
