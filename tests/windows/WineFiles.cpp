/*
 * Looks the conversion function up at run time rather than linking to it, so the program also
 * loads on Windows, where the lookup fails and the result is empty.
 */
#include "WineFiles.h"

#include <windows.h>

// Wine's kernel32 exports its own function for this; Windows has none.
juce::String unixPathUnderWine (const juce::File& file)
{
    using UnixFileName = char* (CDECL*) (const WCHAR*);

    const auto kernel = GetModuleHandleW (L"kernel32.dll");
    const auto function = kernel != nullptr ? GetProcAddress (kernel, "wine_get_unix_file_name") : nullptr;
    if (function == nullptr)
        return {};

    UnixFileName toUnix;
    static_assert (sizeof (toUnix) == sizeof (function));
    std::memcpy (&toUnix, &function, sizeof (toUnix));

    char* path = toUnix (file.getFullPathName().toWideCharPointer());
    if (path == nullptr)
        return {};

    const auto text = juce::String::fromUTF8 (path);
    // Freed only now that the text holds its own copy.
    HeapFree (GetProcessHeap(), 0, path);
    return text;
}
