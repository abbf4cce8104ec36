// zabro-window-colours: reads an area of a shown X window back from the
// server, with what its children drew, and prints how many distinct colours
// it holds and the most frequent one:
//
//   zabro-window-colours <window> <x> <y> <width> <height>
//   colours 214
//   most 0c0c0e
//
// It exits with status 2 when the display, the window or the area cannot be
// read (an area off the screen cannot).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{
    int ignoreErrors (Display*, XErrorEvent*) { return 0; }
}

int main (int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf (stderr, "usage: zabro-window-colours <window> <x> <y> <width> <height>\n");
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 2;
    XSetErrorHandler (ignoreErrors);

    const auto window = static_cast<Window> (std::strtoul (argv[1], nullptr, 0));
    const int x = std::atoi (argv[2]), y = std::atoi (argv[3]);
    const auto width = static_cast<unsigned> (std::atoi (argv[4])), height = static_cast<unsigned> (std::atoi (argv[5]));

    XImage* image = XGetImage (display, window, x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 2;

    std::map<unsigned long, int> counts;
    for (int row = 0; row < static_cast<int> (height); ++row)
        for (int column = 0; column < static_cast<int> (width); ++column)
            ++counts[XGetPixel (image, column, row) & 0xFFFFFFul];

    auto most = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > most->second)
            most = it;

    std::printf ("colours %zu\nmost %06lx\n", counts.size(), most->first);
    XDestroyImage (image);
    XCloseDisplay (display);
    return 0;
}
