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
// table of atomics that the audio thread reads without locking.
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

    // Audio thread: the control that a control change drives, or -1.
    int targetFor (int channel, int cc) const noexcept;

private:
    static constexpr size_t tableSize = (MidiBinding::numChannels + 1) * MidiBinding::numControllers;
    static size_t slot (int channel, int cc) noexcept;

    void add (const MidiBinding& binding);
    void publish() noexcept;

    List bindings;
    // A byte an entry keeps the table within a few cache lines.
    std::array<std::atomic<std::int8_t>, tableSize> table;
};
