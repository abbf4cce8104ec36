#pragma once

#include <juce_core/juce_core.h>

// Where a Windows path is on the machine that runs Wine: the Unix path Wine
// gives it (of the name on disk, as Wine wrote it in UTF-8), or an empty
// text outside Wine.
juce::String unixPathUnderWine (const juce::File& file);
