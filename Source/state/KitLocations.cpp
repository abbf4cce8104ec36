/*
 * Builds the paths of the user's and the example kit folders, for Windows from the system's
 * special folders and elsewhere from the XDG variables. Only paths are put together here; no
 * folder is made or looked for. The order of the lists matters to a lookup that lets the first
 * folder win.
 */
#include "state/KitLocations.h"

namespace
{
   #if JUCE_WINDOWS
    juce::File productFolder (juce::File::SpecialLocationType base)
    {
        return juce::File::getSpecialLocation (base).getChildFile ("OSK Audio").getChildFile ("OSK ZABRO");
    }
   #else
    // An XDG base folder: the variable's value when it is an absolute path,
    // else the default (XDG base folders are absolute; a relative one is ignored).
    juce::File xdgDataHome()
    {
        // An unset or empty variable is no absolute path either, so it also ends at the default.
        const auto value = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        return juce::File::isAbsolutePath (value) ? juce::File (value)
                                                  : juce::File ("~/.local/share");
    }

    juce::StringArray xdgDataDirs()
    {
        auto value = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});
        if (value.isEmpty())
            value = "/usr/local/share:/usr/share";
        // Split at colons; exampleFolders drops the empty and relative parts.
        return juce::StringArray::fromTokens (value, ":", {});
    }
   #endif
}

juce::File KitLocations::userFolder()
{
   #if JUCE_WINDOWS
    return productFolder (juce::File::userApplicationDataDirectory).getChildFile ("Kits");
   #else
    return xdgDataHome().getChildFile ("osk-zabro/kits");
   #endif
}

juce::Array<juce::File> KitLocations::exampleFolders()
{
   #if JUCE_WINDOWS
    return { productFolder (juce::File::commonApplicationDataDirectory).getChildFile ("Example Kits") };
   #else
    juce::Array<juce::File> folders { xdgDataHome().getChildFile ("osk-zabro/example-kits") };
    for (const auto& base : xdgDataDirs())
        if (juce::File::isAbsolutePath (base))
            folders.addIfNotAlreadyThere (juce::File (base).getChildFile ("osk-zabro/example-kits"));
    return folders;
   #endif
}

juce::Array<juce::File> KitLocations::allFolders()
{
    auto folders = exampleFolders();
    // In front, so that KitFolder::kitsOf keeps the user's kit over an example of the same name.
    folders.insert (0, userFolder());
    return folders;
}
