#pragma once

#include "midi/MidiBinding.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

// The bindings of control changes to controls. A control change drives at
// most one control, and a control is driven by at most one binding: binding a
// source (number and channel) or a control again moves the binding. A
// channel's own binding wins over an any-channel one of the same number.
//
// The message thread edits the list; every edit is published to a fixed
// table of atomics that the audio thread reads without locking: an entry for
// each channel and number, holding the any-channel binding where the channel
// has none of its own, so that a look-up is one read.
class MidiBindings
{
public:
    using List = std::vector<MidiBinding>;

    MidiBindings();

    // Message thread.
    const List& all() const noexcept { return bindings; }
    bool empty() const noexcept { return bindings.empty(); }
    std::optional<MidiBinding> bindingOf (int target) const;
    void bind (const MidiBinding& binding);
    void forget (int target);
    void clear();
    // Binds each in turn, so that where they overlap the last one holds.
    void replace (const List& list);

    // Audio thread: the control that a control change (channel 1 to 16)
    // drives, or -1. Inline, as it is read for every control change.
    int targetFor (int channel, int cc) const noexcept { return table[slot (channel, cc)].load (std::memory_order_relaxed); }

private:
    static constexpr size_t tableSize = MidiBinding::numChannels * MidiBinding::numControllers;
    static constexpr size_t slot (int channel, int cc) noexcept
    {
        return static_cast<size_t> ((channel - 1) * MidiBinding::numControllers + cc);
    }

    void add (const MidiBinding& binding);
    void publish() noexcept;

    List bindings;
    // A byte an entry keeps the table within a few cache lines.
    std::array<std::atomic<std::int8_t>, tableSize> table;
};
