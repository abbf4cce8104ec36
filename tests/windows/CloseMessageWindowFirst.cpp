// Asks a running program to close as taskkill (without /f) does, by posting
// WM_CLOSE to each of its top-level windows, in the order that once lost the
// framework's quit: the hidden message window first, then the others.
//   zabro-close-message-window-first TITLE
// TITLE names a visible window of the program.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
    constexpr const char* messageWindowTitle = "JUCEWindow";

    struct ProcessWindows
    {
        DWORD process = 0;
        std::vector<HWND> messageWindows, others;
    };

    BOOL CALLBACK collect (HWND window, LPARAM context)
    {
        auto& found = *reinterpret_cast<ProcessWindows*> (context);
        DWORD process = 0;
        GetWindowThreadProcessId (window, &process);
        if (process == found.process)
        {
            char title[64] {};
            GetWindowTextA (window, title, sizeof (title));
            (std::strcmp (title, messageWindowTitle) == 0 ? found.messageWindows : found.others).push_back (window);
        }
        return TRUE;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s TITLE\n", argv[0]);
        return 2;
    }

    HWND shown = FindWindowA (nullptr, argv[1]);
    if (shown == nullptr)
    {
        std::fprintf (stderr, "no window is titled \"%s\"\n", argv[1]);
        return 1;
    }

    ProcessWindows found;
    GetWindowThreadProcessId (shown, &found.process);
    EnumWindows (collect, reinterpret_cast<LPARAM> (&found));
    if (found.messageWindows.empty())
    {
        std::fprintf (stderr, "the program has no window titled \"%s\"\n", messageWindowTitle);
        return 1;
    }

    for (HWND window : found.messageWindows)
        PostMessageA (window, WM_CLOSE, 0, 0);
    for (HWND window : found.others)
        PostMessageA (window, WM_CLOSE, 0, 0);
    return 0;
}
