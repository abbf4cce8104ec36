#pragma once

#include <cstddef>

// Counts, on the calling thread and while it is alive, the heap allocations and
// the blocking calls (mutex and rwlock locks, condition-variable and semaphore
// waits) that a real-time thread must never make. The test binary replaces the
// global operator new and interposes those pthread functions to see them.
class ScopedRealtimeCallCount
{
public:
    ScopedRealtimeCallCount() noexcept;
    ~ScopedRealtimeCallCount();

    std::size_t allocations() const noexcept;
    std::size_t locks() const noexcept;

    ScopedRealtimeCallCount (const ScopedRealtimeCallCount&) = delete;
    ScopedRealtimeCallCount& operator= (const ScopedRealtimeCallCount&) = delete;
};

// Called by the hooks.
namespace realtimeCalls
{
    void noteAllocation() noexcept;
    void noteLock() noexcept;
}
