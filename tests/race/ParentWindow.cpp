#include "ParentWindow.h"

#include <X11/Xlib.h>

#include <atomic>

namespace
{
    std::atomic<int> unexpectedErrors { 0 };

    int countError (Display*, XErrorEvent* event)
    {
        if (event->error_code != BadAtom)
            ++unexpectedErrors;
        return 0;
    }

    void prepareXlib()
    {
        static const bool prepared = []
        {
            XInitThreads();
            XSetErrorHandler (countError);
            return true;
        }();
        (void) prepared;
    }
}

int ParentWindow::unexpectedErrorCount()
{
    return unexpectedErrors.load();
}

ParentWindow::ParentWindow (int width, int height)
{
    prepareXlib();
    auto* connection = XOpenDisplay (nullptr);
    if (connection == nullptr)
        return;

    display = connection;
    const auto screen = DefaultScreen (connection);
    window = XCreateSimpleWindow (connection, RootWindow (connection, screen), 0, 0,
                                  static_cast<unsigned int> (width), static_cast<unsigned int> (height), 0,
                                  BlackPixel (connection, screen), BlackPixel (connection, screen));
    XMapWindow (connection, window);
    XSync (connection, False);
}

ParentWindow::~ParentWindow()
{
    if (display == nullptr)
        return;

    auto* connection = static_cast<Display*> (display);
    if (window != 0)
        XDestroyWindow (connection, window);
    XCloseDisplay (connection);
}
