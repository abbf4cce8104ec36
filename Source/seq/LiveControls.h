#pragma once

#include <atomic>

// What a player switches while the patterns play, kept with the sequencer
// rather than a pattern: a mute and a solo for every row (bit V of a mask is
// voice V) and the FILL latch. A muted row plays nothing; while any row is
// soloed only the soloed rows play; a mute wins over a solo.
//
// Any thread may switch them; the audio thread reads them at every hit.
class LiveControls
{
public:
    static constexpr int allRows = 0x7f;

    int mutes() const noexcept { return muteMask.load(); }
    int solos() const noexcept { return soloMask.load(); }
    void setMutes (int mask) noexcept { muteMask.store (mask & allRows); }
    void setSolos (int mask) noexcept { soloMask.store (mask & allRows); }

    bool isMuted (int voice) const noexcept { return (mutes() >> voice & 1) != 0; }
    bool isSoloed (int voice) const noexcept { return (solos() >> voice & 1) != 0; }
    void setMuted (int voice, bool muted) noexcept { setBit (muteMask, voice, muted); }
    void setSoloed (int voice, bool soloed) noexcept { setBit (soloMask, voice, soloed); }

    bool rowPlays (int voice) const noexcept
    {
        const int soloed = solos();
        return ! isMuted (voice) && (soloed == 0 || (soloed >> voice & 1) != 0);
    }

    bool isFillLatched() const noexcept { return fillLatch.load(); }
    void setFillLatched (bool latched) noexcept { fillLatch.store (latched); }

    // Fill held by a bound control change (its last value at least 64); not
    // kept with the state.
    bool isFillHeldByControl() const noexcept { return fillHeld.load(); }
    void setFillHeldByControl (bool held) noexcept { fillHeld.store (held); }

    // Fill without note 32: latched or held by a control change.
    bool isFillSwitchedOn() const noexcept { return isFillLatched() || isFillHeldByControl(); }

    bool isAsNew() const noexcept { return mutes() == 0 && solos() == 0 && ! isFillLatched(); }
    void reset() noexcept
    {
        setMutes (0);
        setSolos (0);
        setFillLatched (false);
        setFillHeldByControl (false);
    }

private:
    static void setBit (std::atomic<int>& mask, int voice, bool on) noexcept
    {
        if (on)
            mask.fetch_or (1 << voice);
        else
            mask.fetch_and (~(1 << voice));
    }

    std::atomic<int> muteMask { 0 }, soloMask { 0 };
    std::atomic<bool> fillLatch { false }, fillHeld { false };
};
