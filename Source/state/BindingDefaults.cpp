/*
 * Keeps one list of MIDI bindings as an XML value in a JUCE properties file, with MidiMapState
 * converting between the list and its tree.
 */
#include "state/BindingDefaults.h"

#include "state/MidiMapState.h"
#include "state/SettingsFiles.h"

#include <juce_data_structures/juce_data_structures.h>

namespace
{
    constexpr const char* bindingsKey = "midiBindings";
}

juce::File BindingDefaults::defaultFile()
{
    return SettingsFiles::editor().getDefaultFile();
}

MidiBindings::List BindingDefaults::read (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    const juce::PropertiesFile settings (file, SettingsFiles::editor());
    const auto xml = settings.getXmlValue (bindingsKey);
    // A missing key, like a missing file, gives an empty list, so callers get no sign of which it
    // was.
    if (xml == nullptr)
        return {};

    return MidiMapState::read (juce::ValueTree::fromXml (*xml)).value_or (MidiBindings::List {});
}

bool BindingDefaults::write (const MidiBindings::List& bindings, const juce::File& file)
{
    // Opening the file loads the settings already in it, so the save below carries them along with
    // the changed bindings.
    juce::PropertiesFile settings (file, SettingsFiles::editor());
    if (bindings.empty())
        settings.removeValue (bindingsKey);
    else if (const auto xml = MidiMapState::write (bindings).createXml())
        settings.setValue (bindingsKey, xml.get());
    return settings.save();
}
