#pragma once

// The swing of the patterns: every second 16th of a pattern is late by
// (swing - 50 %) of two 16ths. Swing is the share of two 16ths the first one
// takes, 0.5 to 0.75.
namespace Swing
{
    // How late the step with this index plays, in the unit `sixteenth` is
    // given in (samples, quarter notes or ticks).
    inline double delay (int index, double swing, double sixteenth) noexcept
    {
        return index % 2 == 1 ? (swing - 0.5) * 2.0 * sixteenth : 0.0;
    }
}
