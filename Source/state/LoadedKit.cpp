/*
 * Holds a kit's name and values under one mutex, so that set replaces both in a single step.
 */
#include "state/LoadedKit.h"

void LoadedKit::set (const juce::String& name, std::optional<Values> values)
{
    const std::scoped_lock lock (mutex);
    kitName = name;
    kitValues = values;
}

void LoadedKit::forget()
{
    // Takes no lock here: set does, and std::mutex cannot be locked twice by one thread.
    set ({}, std::nullopt);
}

void LoadedKit::rename (const juce::String& name)
{
    const std::scoped_lock lock (mutex);
    kitName = name;
}

juce::String LoadedKit::name() const
{
    const std::scoped_lock lock (mutex);
    return kitName;
}

bool LoadedKit::differsFrom (const Values& current) const
{
    const std::scoped_lock lock (mutex);
    return kitValues.has_value() && *kitValues != current;
}
