#pragma once

#include <cstddef>

// Counts the blocking pthread calls (mutex and rwlock locks, condition-variable
// waits, semaphore waits) made on the calling thread while a ScopedLockCount is
// alive. The test binary interposes those functions to do it.
class ScopedLockCount
{
public:
    ScopedLockCount() noexcept;
    ~ScopedLockCount();

    std::size_t locks() const noexcept;

    ScopedLockCount (const ScopedLockCount&) = delete;
    ScopedLockCount& operator= (const ScopedLockCount&) = delete;
};
