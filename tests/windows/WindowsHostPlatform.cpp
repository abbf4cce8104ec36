#include "HostPlatform.h"

#include <windows.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace
{
    HWND handle (std::uintptr_t window)
    {
        return reinterpret_cast<HWND> (window);
    }

    // The deepest visible child window at a point given in the window's
    // client coordinates; the window itself when no child lies there.
    HWND deepestWindowAt (HWND window, POINT& point)
    {
        for (;;)
        {
            const HWND child = ChildWindowFromPointEx (window, point, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
            if (child == nullptr || child == window)
                return window;

            MapWindowPoints (window, child, &point, 1);
            window = child;
        }
    }
}

// The user's settings are in the Wine prefix, which is the run's own.
void keepUserSettingsApart() {}

// Win32 reports errors per call, to the caller; there is nothing to count.
void prepareDisplayForHosting() {}

int unexpectedDisplayErrorCount()
{
    return 0;
}

// Read from the window's own device context, which under Wine holds what its
// child windows drew too. A window shown on a display without a window
// manager gets no WM_PAINT until something exposes it (Windows paints a window
// when it is shown), so the paint is asked for first.
std::vector<std::uint32_t> readPixels (std::uintptr_t window, int x, int y, int width, int height)
{
    if (window == 0 || width <= 0 || height <= 0)
        return {};

    RedrawWindow (handle (window), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

    const HDC source = GetDC (handle (window));
    const HDC memory = CreateCompatibleDC (source);
    const HBITMAP bitmap = CreateCompatibleBitmap (source, width, height);
    const HGDIOBJ previous = SelectObject (memory, bitmap);
    const bool copied = BitBlt (memory, 0, 0, width, height, source, x, y, SRCCOPY) != 0;

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    std::vector<DWORD> pixels (static_cast<size_t> (width) * static_cast<size_t> (height));
    SelectObject (memory, previous);
    const bool read = copied && GetDIBits (memory, bitmap, 0, static_cast<UINT> (height), pixels.data(), &info, DIB_RGB_COLORS) == height;

    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (handle (window), source);

    if (! read)
        return {};

    // A 32-bit DIB holds 0x00RRGGBB: made opaque.
    std::vector<std::uint32_t> colours;
    colours.reserve (pixels.size());
    for (const auto pixel : pixels)
        colours.push_back (0xff000000u | (pixel & 0x00ffffffu));
    return colours;
}

int countDistinctColours (std::uintptr_t window, int x, int y, int width, int height)
{
    const auto pixels = readPixels (window, x, y, width, height);
    if (pixels.empty())
        return -1;

    const std::unordered_set<std::uint32_t> colours (pixels.begin(), pixels.end());
    return static_cast<int> (colours.size());
}

bool hasViewableChild (std::uintptr_t window)
{
    for (HWND child = GetWindow (handle (window), GW_CHILD); child != nullptr; child = GetWindow (child, GW_HWNDNEXT))
        if (IsWindowVisible (child))
            return true;

    return false;
}

bool clickAt (std::uintptr_t window, int x, int y)
{
    if (window == 0)
        return false;

    POINT point { x, y };
    const HWND target = deepestWindowAt (handle (window), point);
    if (target == handle (window))
        return false;

    const LPARAM position = MAKELPARAM (point.x, point.y);
    SendMessage (target, WM_MOUSEMOVE, 0, position);
    SendMessage (target, WM_LBUTTONDOWN, MK_LBUTTON, position);
    SendMessage (target, WM_LBUTTONUP, 0, position);
    return true;
}
