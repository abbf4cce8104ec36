#pragma once

// One control change bound to one control: controller number `cc` (0 to
// 119) on `channel` (1 to 16, or 0 for any channel) drives `target` (see
// MidiTargets).
struct MidiBinding
{
    static constexpr int anyChannel = 0;
    static constexpr int numControllers = 120;
    static constexpr int numChannels = 16;

    int cc = 0;
    int channel = anyChannel;
    int target = 0;

    bool sameSource (const MidiBinding& other) const noexcept { return cc == other.cc && channel == other.channel; }
    bool operator== (const MidiBinding& other) const noexcept { return sameSource (other) && target == other.target; }
};
