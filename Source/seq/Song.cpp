#include "Song.h"

#include "seq/PatternBank.h"

#include <algorithm>
#include <cstddef>

// A word: the pattern in bits 0-7, the repeats above.
int Song::packed (Entry entry) noexcept
{
    return std::clamp (entry.pattern, 0, PatternBank::numPatterns - 1) | std::clamp (entry.repeats, 1, maximumRepeats) << 8;
}

Song::Entry Song::entry (int index) const noexcept
{
    const int word = words[static_cast<std::size_t> (std::clamp (index, 0, maximumEntries - 1))].load (std::memory_order_relaxed);
    return { word & 0xff, std::max (1, word >> 8) };
}

Song::Entries Song::entries() const
{
    Entries list;
    for (int index = 0; index < size(); ++index)
        list.push_back (entry (index));
    return list;
}

// The entries first, then their number: the audio thread never reads an
// entry it has not been given.
void Song::setEntries (const Entries& newEntries) noexcept
{
    const int newCount = std::min (static_cast<int> (newEntries.size()), maximumEntries);
    count.store (std::min (newCount, size()));
    for (int index = 0; index < newCount; ++index)
        words[static_cast<std::size_t> (index)].store (packed (newEntries[static_cast<std::size_t> (index)]));
    count.store (newCount);
}
