#pragma once

#include <array>
#include <atomic>
#include <vector>

// A song: the patterns played one after another, each entry a pattern (0 to
// 7, A to H) played a number of times (1 to 16), and whether the song starts
// again after its last entry (LOOP) or ends there.
//
// Each entry is one atomic word, so the message thread edits the song while
// the audio thread plays it, with no lock. An edit is heard the next time the
// song reaches the entries it changed.
class Song
{
public:
    static constexpr int maximumEntries = 64;
    static constexpr int maximumRepeats = 16;

    struct Entry
    {
        int pattern = 0;
        int repeats = 1;

        bool operator== (const Entry& other) const noexcept { return pattern == other.pattern && repeats == other.repeats; }
    };
    using Entries = std::vector<Entry>;

    // Audio thread and message thread.
    int size() const noexcept { return count.load (std::memory_order_relaxed); }
    bool isEmpty() const noexcept { return size() == 0; }
    Entry entry (int index) const noexcept;
    bool loops() const noexcept { return loop.load (std::memory_order_relaxed); }

    // Message thread: the whole list, and a new one in its place (its first
    // 64 entries, each value clamped to its range).
    Entries entries() const;
    void setEntries (const Entries& newEntries) noexcept;
    void setLoops (bool shouldLoop) noexcept { loop.store (shouldLoop); }

private:
    static int packed (Entry entry) noexcept;

    std::array<std::atomic<int>, maximumEntries> words {};
    std::atomic<int> count { 0 };
    std::atomic<bool> loop { true };
};
