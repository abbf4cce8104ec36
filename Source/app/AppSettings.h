#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Where the app keeps its settings: the audio and MIDI devices, the window's
// place and the plug-in's state between runs.
namespace AppSettings
{
    juce::PropertiesFile::Options storageOptions();
}
