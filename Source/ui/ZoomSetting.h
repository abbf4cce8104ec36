#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// The editor's zoom, in percent, is one of a few levels. The level a user
// chooses in a window becomes the default every new window starts with, kept
// in the editor's settings file.
namespace ZoomSetting
{
    inline constexpr int unzoomed = 100;
    inline constexpr std::array<int, 5> levels { 100, 125, 150, 175, 200 };

    bool isLevel (int percent);

    // The level a text names ("150"); nothing when it names none.
    std::optional<int> parseLevel (const juce::String& text);

    // The levels as a sentence's list: "100, 125, 150, 175 or 200".
    juce::String describeLevels();

    juce::File defaultFile();

    // The default kept in the file; 100 when the file is missing, damaged or
    // holds no level.
    int readDefault (const juce::File& file = defaultFile());

    // Keeps the level as the default, replacing the file whole; false when it
    // could not be written.
    bool writeDefault (int percent, const juce::File& file = defaultFile());
}
