/*
 * Opens a borderless black X window on a connection of its own and closes both on destruction. If
 * no display can be opened, both members stay zero and the destructor has nothing to undo.
 */
#include "ParentWindow.h"

#include "HostPlatform.h"

#include <X11/Xlib.h>

ParentWindow::ParentWindow (int width, int height)
{
    static const bool displayPrepared = (prepareDisplayForHosting(), true);
    (void) displayPrepared;

    auto* connection = XOpenDisplay (nullptr);
    if (connection == nullptr)
        return;

    display = connection;
    const auto screen = DefaultScreen (connection);
    window = XCreateSimpleWindow (connection, RootWindow (connection, screen), 0, 0,
                                  static_cast<unsigned int> (width), static_cast<unsigned int> (height), 0,
                                  BlackPixel (connection, screen), BlackPixel (connection, screen));
    XMapWindow (connection, window);
    // Waits until the server has handled the requests above, so that another connection can use
    // the window's id.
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
