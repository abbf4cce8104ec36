#include "HitQueue.h"

#include <algorithm>

bool HitQueue::playsBefore (const Hit& a, const Hit& b) noexcept
{
    if (a.time != b.time)
        return a.time < b.time;
    if (a.voice != b.voice)
        return a.voice < b.voice;
    return a.sixteenth < b.sixteenth;
}

bool HitQueue::add (const Hit& hit) noexcept
{
    if (count == capacity)
        return false;

    // After every hit it does not play before, so that equal hits keep the order they came in.
    const auto end = hits.begin() + count;
    const auto place = std::upper_bound (hits.begin(), end, hit, playsBefore);
    std::move_backward (place, end, end + 1);
    *place = hit;
    ++count;
    return true;
}

void HitQueue::remove (int first) noexcept
{
    if (first == 0)
        return;
    std::move (hits.begin() + first, hits.begin() + count, hits.begin());
    count -= first;
}
