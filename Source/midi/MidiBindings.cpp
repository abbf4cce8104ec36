/*
 * Keeps the bindings in a plain list and, after each edit, resolves that list into the flat table
 * that look-ups read. Edits change only the list, and nothing reaches the table until publish
 * runs.
 */
#include "midi/MidiBindings.h"

#include <algorithm>

namespace
{
    constexpr std::int8_t unbound = -1;
}

MidiBindings::MidiBindings()
{
    bindings.reserve (MidiBinding::numControllers);
    for (auto& entry : table)
        entry.store (unbound);
}

std::optional<MidiBinding> MidiBindings::bindingOf (int target) const
{
    const auto found = std::find_if (bindings.begin(), bindings.end(), [target] (const auto& b) { return b.target == target; });
    return found != bindings.end() ? std::optional<MidiBinding> (*found) : std::nullopt;
}

void MidiBindings::add (const MidiBinding& binding)
{
    // Up to two entries go: this control's old binding and this source's old one. With CC 7 on
    // target 2 and CC 10 on target 5, adding CC 10 for target 2 leaves only the new entry.
    bindings.erase (std::remove_if (bindings.begin(), bindings.end(),
                                    [&binding] (const auto& b) { return b.target == binding.target || b.sameSource (binding); }),
                    bindings.end());
    bindings.push_back (binding);
}

void MidiBindings::bind (const MidiBinding& binding)
{
    add (binding);
    publish();
}

void MidiBindings::forget (int target)
{
    bindings.erase (std::remove_if (bindings.begin(), bindings.end(), [target] (const auto& b) { return b.target == target; }),
                    bindings.end());
    publish();
}

void MidiBindings::clear()
{
    bindings.clear();
    publish();
}

void MidiBindings::replace (const List& list)
{
    bindings.clear();
    for (const auto& binding : list)
        add (binding);
    publish();
}

// The any-channel bindings fill every channel's entry first, so that a
// channel's own binding written after them wins.
void MidiBindings::publish() noexcept
{
    // Worked out aside, so that a reader never meets an entry cleared or holding an any-channel
    // target about to be overridden.
    std::array<std::int8_t, tableSize> next;
    next.fill (unbound);
    for (const auto& binding : bindings)
        if (binding.channel == MidiBinding::anyChannel)
            for (int channel = 1; channel <= MidiBinding::numChannels; ++channel)
                next[slot (channel, binding.cc)] = static_cast<std::int8_t> (binding.target);

    // An any-channel CC 7 has filled slots 7, 127, 247 and so on; a channel 2 binding of CC 7
    // overwrites 127 alone.
    for (const auto& binding : bindings)
        if (binding.channel != MidiBinding::anyChannel)
            next[slot (binding.channel, binding.cc)] = static_cast<std::int8_t> (binding.target);

    for (size_t i = 0; i < tableSize; ++i)
        table[i].store (next[i], std::memory_order_relaxed);
}
