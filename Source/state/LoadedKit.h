#pragma once

#include "Params.h"

#include <array>
#include <mutex>
#include <optional>

// The kit that the parameters were last set from: its name for the editor
// and the saved state, and the values the parameters took from it, to tell
// once one differs. A program chosen, or a fresh instance, has none. The
// message thread and the host's threads that save and restore the state
// share it; the audio thread never sees it.
class LoadedKit
{
public:
    using Values = std::array<float, Params::numParameters>;

    // Without values when they are not known (a state named a kit that can
    // no longer be read).
    void set (const juce::String& name, std::optional<Values> values);
    void forget();
    void rename (const juce::String& name);

    juce::String name() const;

    // False while no kit, or no kit's values, are known.
    bool differsFrom (const Values& current) const;

private:
    mutable std::mutex mutex;
    juce::String kitName;
    std::optional<Values> kitValues;
};
