#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Where the user's settings are kept. The app keeps its own (the audio and
// MIDI devices, the window's place and the plug-in's state between runs);
// beside them, the editor's file holds what every window of both plug-ins
// and the app starts with.
namespace SettingsFiles
{
    juce::PropertiesFile::Options app();
    juce::PropertiesFile::Options editor();
}
