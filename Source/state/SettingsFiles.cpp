#include "state/SettingsFiles.h"

namespace
{
    // The product's own name: the shared code serves OSK ZABRO Multi too,
    // whose windows read the same editor settings.
    constexpr const char* productName = "OSK ZABRO";

    juce::PropertiesFile::Options optionsNamed (const juce::String& name)
    {
        juce::PropertiesFile::Options options;
        options.applicationName     = name;
        options.filenameSuffix      = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        // On Linux in ~/.config, where the framework's own app has kept them;
        // elsewhere in the product's folder of the system's application data.
       #if JUCE_LINUX || JUCE_BSD
        options.folderName          = "~/.config";
       #else
        options.folderName          = productName;
       #endif
        return options;
    }
}

juce::PropertiesFile::Options SettingsFiles::app()
{
    return optionsNamed (productName);
}

juce::PropertiesFile::Options SettingsFiles::editor()
{
    return optionsNamed (juce::String (productName) + " Editor");
}
