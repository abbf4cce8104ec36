#include "AppSettings.h"

juce::PropertiesFile::Options AppSettings::storageOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName     = JucePlugin_Name;
    options.filenameSuffix      = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    // On Linux in ~/.config, where the framework's own app has kept them;
    // elsewhere in the system's folder for application data.
   #if JUCE_LINUX || JUCE_BSD
    options.folderName          = "~/.config";
   #endif
    return options;
}
