#pragma once

#include <juce_core/juce_core.h>

// What one build of the plug-ins (Linux or Windows) leaves for the other to
// compare with: the groove rendered through OSK ZABRO and through every output
// of OSK ZABRO Multi, and a saved state with the plug-in's own values.
namespace crossPlatform
{
    // Writes this build's reference into the folder; false when a plug-in
    // could not be loaded or a file not written.
    bool writeReference (const juce::File& folder);

    // The other build's reference, named by ZABRO_OTHER_BUILD_REFERENCE.
    juce::File otherBuildReference();
}
