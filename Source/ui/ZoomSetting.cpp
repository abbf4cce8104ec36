/*
 * Checks zoom levels and keeps the default one in the editor's settings file. Reading and writing
 * use the same options and key, and what is read goes through parseLevel like any other text.
 */
#include "ui/ZoomSetting.h"

#include "state/SettingsFiles.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>

namespace
{
    constexpr const char* zoomKey = "zoom";
}

bool ZoomSetting::isLevel (int percent)
{
    return std::find (levels.begin(), levels.end(), percent) != levels.end();
}

std::optional<int> ZoomSetting::parseLevel (const juce::String& text)
{
    const auto trimmed = text.trim();
    // The length limit comes before the conversion, so a long run of digits can't overflow; signs
    // and "150%" fail too.
    if (trimmed.isEmpty() || trimmed.length() > 3 || ! trimmed.containsOnly ("0123456789"))
        return std::nullopt;

    const int percent = trimmed.getIntValue();
    return isLevel (percent) ? std::optional<int> (percent) : std::nullopt;
}

juce::String ZoomSetting::describeLevels()
{
    juce::String text;
    for (size_t i = 0; i < levels.size(); ++i)
        text << (i == 0 ? "" : i + 1 == levels.size() ? " or " : ", ") << levels[i];
    return text;
}

juce::File ZoomSetting::defaultFile()
{
    return SettingsFiles::editor().getDefaultFile();
}

int ZoomSetting::readDefault (const juce::File& file)
{
    const juce::PropertiesFile settings (file, SettingsFiles::editor());
    // A missing key and a number such as 110 both end up as 100.
    return parseLevel (settings.getValue (zoomKey)).value_or (unzoomed);
}

bool ZoomSetting::writeDefault (int percent, const juce::File& file)
{
    // Checked in debug builds only, so callers must pass a level.
    jassert (isLevel (percent));
    juce::PropertiesFile settings (file, SettingsFiles::editor());
    settings.setValue (zoomKey, percent);
    return settings.save();
}
