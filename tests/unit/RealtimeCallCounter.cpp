/*
 * Keeps per-thread totals that the note functions raise only between the construction and
 * destruction of a counting object.
 */
#include "RealtimeCallCounter.h"

namespace
{
    thread_local bool counting = false;
    thread_local std::size_t allocationCount = 0;
    thread_local std::size_t lockCount = 0;
}

void realtimeCalls::noteAllocation() noexcept
{
    if (counting)
        ++allocationCount;
}

void realtimeCalls::noteLock() noexcept
{
    if (counting)
        ++lockCount;
}

ScopedRealtimeCallCount::ScopedRealtimeCallCount() noexcept
{
    // Totals start afresh here, so a second object nested on the same thread would wipe the first
    // one's.
    allocationCount = 0;
    lockCount = 0;
    counting = true;
}

ScopedRealtimeCallCount::~ScopedRealtimeCallCount()
{
    counting = false;
}

std::size_t ScopedRealtimeCallCount::allocations() const noexcept { return allocationCount; }
std::size_t ScopedRealtimeCallCount::locks() const noexcept { return lockCount; }
