#pragma once

#include <juce_core/juce_core.h>

// Where kits are kept. The user's own folder, shared by both plug-ins in
// every format and the app, is made when the first kit is saved:
//   Linux     $XDG_DATA_HOME/osk-zabro/kits (~/.local/share/osk-zabro/kits)
//   Windows   %APPDATA%\OSK Audio\OSK ZABRO\Kits
// The example kits that come with OSK ZABRO are only read, from the folders
// its installers put them in:
//   Linux     osk-zabro/example-kits in $XDG_DATA_HOME and in each folder
//             of $XDG_DATA_DIRS (/usr/local/share and /usr/share)
//   Windows   %ProgramData%\OSK Audio\OSK ZABRO\Example Kits
namespace KitLocations
{
    juce::File userFolder();
    juce::Array<juce::File> exampleFolders();

    // The user's folder, then the example folders: where a kit's name is
    // looked up.
    juce::Array<juce::File> allFolders();
}
