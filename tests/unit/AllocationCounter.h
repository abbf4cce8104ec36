#pragma once

#include <cstddef>

// Counts heap allocations made on the calling thread while a ScopedAllocationCount
// is alive. The test binary replaces the global operator new/delete to do it.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();

    std::size_t allocations() const noexcept;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;
};
