/*
 * Defines the pthread and semaphore entry points in the test binary, so that a call that resolves
 * here adds to a counter while counting is on, then goes to the real function with its arguments
 * and result untouched. The flag and the counter are thread-local, so a ScopedLockCount sees just
 * the calls of the thread that built it. Build the object, run the code under test, then read
 * locks() on that same thread.
 */
#include "LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

namespace
{
    thread_local bool counting = false;
    thread_local std::size_t count = 0;

    void noteLock() noexcept
    {
        if (counting)
            ++count;
    }

    template <typename Function>
    Function next (const char* name) noexcept
    {
        // RTLD_NEXT finds the next definition after this one in search order; calling by name
        // would come back into the hook and recurse.
        return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
    }
}

ScopedLockCount::ScopedLockCount() noexcept
{
    // Scopes on one thread share this counter, so an inner scope restarts the outer one's count.
    count = 0;
    counting = true;
}

ScopedLockCount::~ScopedLockCount()
{
    counting = false;
}

std::size_t ScopedLockCount::locks() const noexcept
{
    return count;
}

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        noteLock();
        static const auto real = next<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
        return real (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        // Noted before the attempt, so a failed try counts too.
        noteLock();
        static const auto real = next<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
        return real (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        noteLock();
        static const auto real = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
        return real (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        noteLock();
        static const auto real = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
        return real (lock);
    }

    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        noteLock();
        static const auto real = next<int (*) (pthread_cond_t*, pthread_mutex_t*)> ("pthread_cond_wait");
        return real (condition, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* time)
    {
        noteLock();
        static const auto real = next<int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*)> ("pthread_cond_timedwait");
        return real (condition, mutex, time);
    }

    int sem_wait (sem_t* semaphore)
    {
        noteLock();
        static const auto real = next<int (*) (sem_t*)> ("sem_wait");
        return real (semaphore);
    }
}
