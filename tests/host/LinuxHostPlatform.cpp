/*
 * Gives the host tests their access to X11: it counts display errors, inspects windows and their
 * pixels, sends clicks, and moves HOME to a temporary folder. Each function that looks at a window
 * or the screen opens its own display connection and closes it on return, so callers pass plain
 * window numbers and share no connection. Failures come back as -1, false or an empty list rather
 * than as exceptions. The error count is shared by the whole process, since Xlib has one error
 * handler for every connection. prepareDisplayForHosting belongs before any other Xlib use.
 */
#include "HostPlatform.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>
#include <unordered_set>

namespace
{
    // Atomic, because Xlib runs the handler on whichever thread is using the connection that got
    // the error.
    std::atomic<int> errors { 0 };

    // Without a window manager, JUCE asks for window-manager atoms that were
    // never created and gets BadAtom back; any other error is a real one.
    int countError (Display*, XErrorEvent* event)
    {
        if (event->error_code != BadAtom)
            ++errors;
        // Xlib ignores the result. What matters is returning at all: the default handler would end
        // the process.
        return 0;
    }

    struct DisplayCloser
    {
        void operator() (Display* display) const { XCloseDisplay (display); }
    };

    // XDestroyImage frees the pixel data along with the structure. unique_ptr skips the deleter
    // for null, so a failed XGetImage needs no special case.
    struct ImageDestroyer
    {
        void operator() (XImage* image) const { XDestroyImage (image); }
    };

    // Server timestamps in milliseconds; toolkits take them as event times.
    Time serverTime()
    {
        // A steady clock keeps a release from being stamped earlier than its press.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<Time> (std::chrono::duration_cast<std::chrono::milliseconds> (now).count());
    }

    // Takes the same point twice, relative to the target and relative to the root window, because
    // a button event carries both.
    void sendButtonEvent (Display* display, Window target, int x, int y, int rootX, int rootY, bool press)
    {
        XEvent event {};
        auto& button = event.xbutton;
        button.type = press ? ButtonPress : ButtonRelease;
        button.display = display;
        button.window = target;
        button.root = DefaultRootWindow (display);
        button.subwindow = None;
        button.time = serverTime();
        button.x = x;
        button.y = y;
        button.x_root = rootX;
        button.y_root = rootY;
        // X reports the buttons held just before the event: none for the press, button 1 for its
        // release.
        button.state = press ? 0 : Button1Mask;
        button.button = Button1;
        button.same_screen = True;

        // With propagation on (the first True), the event passes to an ancestor if no client
        // selected it on the target.
        XSendEvent (display, target, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
    }
}

void keepUserSettingsApart()
{
    // Kept in a plain array, which no destructor frees before the handler
    // that removes the folder runs at exit.
    static char home[4096] {};
    // An empty first character means no folder exists yet. Later calls skip the creation and just
    // set HOME again, so the folder is made and registered for removal once.
    if (home[0] == '\0')
    {
        const char* temporary = std::getenv ("TMPDIR");
        const auto pattern = std::string (temporary != nullptr ? temporary : "/tmp") + "/zabro-host-home-XXXXXX";
        // One byte must remain for the terminator, so a pattern of 4095 characters still fits and
        // one of 4096 leaves HOME unchanged.
        if (pattern.size() >= sizeof (home))
            return;
        // std::string::copy writes no terminator; the zero-filled array supplies it. mkdtemp then
        // replaces the X characters in place, which makes this array the folder's final path.
        pattern.copy (home, pattern.size());
        if (mkdtemp (home) == nullptr)
        {
            home[0] = '\0';
            return;
        }
        std::atexit ([] { std::filesystem::remove_all (home); });
    }

    setenv ("HOME", home, 1);
}

void prepareDisplayForHosting()
{
    // Xlib requires this before its other calls when several threads use it.
    XInitThreads();
    XSetErrorHandler (countError);
}

int unexpectedDisplayErrorCount()
{
    return errors.load();
}

// Counts raw pixel values, so an area of one flat colour gives 1. The area must lie inside the
// window and on the screen, otherwise the server answers with an error that countError adds to the
// total; readPixels checks this beforehand.
int countDistinctColours (std::uintptr_t window, int x, int y, int width, int height)
{
    const std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));
    if (display == nullptr)
        return -1;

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

// Looks at direct children and stops at the first viewable one. Viewable is stricter than mapped:
// every ancestor must be mapped too.
bool hasViewableChild (std::uintptr_t window)
{
    const std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));
    if (display == nullptr)
        return false;

    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int numChildren = 0;
    if (! XQueryTree (display.get(), static_cast<Window> (window), &root, &parent, &children, &numChildren))
        return false;

    bool viewable = false;
    for (unsigned int i = 0; i < numChildren && ! viewable; ++i)
    {
        XWindowAttributes attributes {};
        viewable = XGetWindowAttributes (display.get(), children[i], &attributes) && attributes.map_state == IsViewable;
    }

    // Xlib allocates the list and leaves it to the caller to free; it is null for a window without
    // children.
    if (children != nullptr)
        XFree (children);

    return viewable;
}

bool clickAt (std::uintptr_t window, int x, int y)
{
    const std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));
    if (display == nullptr)
        return false;

    auto target = static_cast<Window> (window);
    int targetX = x;
    int targetY = y;

    // Descend to the innermost mapped child that holds the point.
    for (;;)
    {
        Window child = None;
        int childX = 0;
        int childY = 0;
        // Source and destination are the same window, so the point stays put and the call serves
        // to find the child under it. The second call converts the point: (30, 40) becomes (20,
        // 20) in a borderless child placed at (10, 20).
        if (! XTranslateCoordinates (display.get(), target, target, targetX, targetY, &childX, &childY, &child) || child == None)
            break;

        Window ignored = None;
        XTranslateCoordinates (display.get(), target, child, targetX, targetY, &childX, &childY, &ignored);
        target = child;
        targetX = childX;
        targetY = childY;
    }

    Window unused = None;
    int rootX = 0;
    int rootY = 0;
    XTranslateCoordinates (display.get(), target, DefaultRootWindow (display.get()), targetX, targetY, &rootX, &rootY, &unused);

    // No child held the point, so there is no embedded window to click and nothing is sent.
    if (target == static_cast<Window> (window))
        return false;

    sendButtonEvent (display.get(), target, targetX, targetY, rootX, rootY, true);
    sendButtonEvent (display.get(), target, targetX, targetY, rootX, rootY, false);
    // Waits until the server has processed both events before the connection closes. The result
    // true means they were sent, not that the receiver has acted on them.
    XSync (display.get(), False);
    return true;
}

namespace
{
    // Lists a window before its children, unmapped ones included. x and y add up the offsets from
    // the starting window: a child at (10, 5) holding a grandchild at (3, 4) puts the latter at
    // (13, 9), depth 2.
    void collectWindows (Display* display, Window window, int depth, int x, int y, std::vector<NativeWindowArea>& found)
    {
        XWindowAttributes attributes {};
        if (! XGetWindowAttributes (display, window, &attributes))
            return;

        found.push_back ({ static_cast<std::uintptr_t> (window), depth, x, y, attributes.width, attributes.height,
                           attributes.map_state == IsViewable });

        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int numChildren = 0;
        if (! XQueryTree (display, window, &root, &parent, &children, &numChildren))
            return;

        for (unsigned int i = 0; i < numChildren; ++i)
        {
            XWindowAttributes child {};
            if (XGetWindowAttributes (display, children[i], &child))
                collectWindows (display, children[i], depth + 1, x + child.x, y + child.y, found);
        }

        if (children != nullptr)
            XFree (children);
    }

    // The colour one channel of a pixel holds, by the visual's mask for it.
    std::uint32_t channel (unsigned long pixel, unsigned long mask)
    {
        // An empty mask has no set bit, so the loop below would find no end.
        if (mask == 0)
            return 0;

        int shift = 0;
        while (((mask >> shift) & 1u) == 0)
            ++shift;

        // Stretches the channel to 0..255 whatever its width. For mask 0xF800 the shift is 11 and
        // the maximum 31, so 31 becomes 255 and 16 becomes 131; an 8-bit channel keeps its value.
        const auto maximum = mask >> shift;
        return static_cast<std::uint32_t> (((pixel & mask) >> shift) * 255u / maximum);
    }
}

// The given window comes first, at depth 0 and position (0, 0). The list is empty for window 0 or
// without a display.
std::vector<NativeWindowArea> windowTree (std::uintptr_t window)
{
    std::vector<NativeWindowArea> found;
    const std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));
    if (display != nullptr && window != 0)
        collectWindows (display.get(), static_cast<Window> (window), 0, 0, 0, found);

    return found;
}

NativeWindowArea screenArea()
{
    NativeWindowArea area;
    const std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));
    if (display != nullptr)
    {
        const int screen = DefaultScreen (display.get());
        area.window = static_cast<std::uintptr_t> (RootWindow (display.get(), screen));
        area.width = DisplayWidth (display.get(), screen);
        area.height = DisplayHeight (display.get(), screen);
        area.viewable = true;
    }

    return area;
}

// Returns opaque 0xAARRGGBB values row by row, so the pixel at (column, row) is at row * width +
// column. An empty result means the area could not be read.
std::vector<std::uint32_t> readPixels (std::uintptr_t window, int x, int y, int width, int height)
{
    const std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));
    if (display == nullptr || window == 0 || width <= 0 || height <= 0)
        return {};

    // The server refuses (BadMatch) an area of a window that the screen does
    // not show: the request is made only for one that it does.
    const auto target = static_cast<Window> (window);
    XWindowAttributes attributes {};
    if (! XGetWindowAttributes (display.get(), target, &attributes) || attributes.map_state != IsViewable
        || x < 0 || y < 0 || x + width > attributes.width || y + height > attributes.height)
        return {};

    // A window can reach past the screen's edge, so the area that fits the window is checked again
    // in root coordinates.
    Window unused = None;
    int screenX = 0;
    int screenY = 0;
    if (! XTranslateCoordinates (display.get(), target, DefaultRootWindow (display.get()), x, y, &screenX, &screenY, &unused))
        return {};

    const int screen = DefaultScreen (display.get());
    if (screenX < 0 || screenY < 0
        || screenX + width > DisplayWidth (display.get(), screen) || screenY + height > DisplayHeight (display.get(), screen))
        return {};

    const std::unique_ptr<XImage, ImageDestroyer> image (XGetImage (display.get(), target, x, y,
                                                                    static_cast<unsigned int> (width),
                                                                    static_cast<unsigned int> (height),
                                                                    AllPlanes, ZPixmap));
    if (image == nullptr)
        return {};

    std::vector<std::uint32_t> pixels;
    // Casting before multiplying keeps the product out of int range limits.
    pixels.reserve (static_cast<size_t> (width) * static_cast<size_t> (height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const auto pixel = XGetPixel (image.get(), column, row);
            pixels.push_back (0xFF000000u
                              | channel (pixel, image->red_mask) << 16
                              | channel (pixel, image->green_mask) << 8
                              | channel (pixel, image->blue_mask));
        }

    return pixels;
}
