// Interposes the blocking pthread functions so that their calls can be counted.
// A try-lock is not among them: it returns at once, taken or not.
#include "RealtimeCallCounter.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

namespace
{
    template <typename Function>
    Function next (const char* name) noexcept
    {
        // Looks past this binary's own definition to the next one in search order, so that a hook
        // reaches the real function and not itself.
        return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
    }
}

// C linkage keeps the names unmangled, so that they match the library's symbols and calls by those
// names can bind here.
extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        // Noted before forwarding, so the call is on record even while the thread is still blocked
        // in the real function.
        realtimeCalls::noteLock();
        // Looked up on the first call and kept for later ones; the initialisation of a local
        // static is thread-safe.
        static const auto real = next<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
        return real (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        realtimeCalls::noteLock();
        static const auto real = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
        return real (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        realtimeCalls::noteLock();
        static const auto real = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
        return real (lock);
    }

    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        realtimeCalls::noteLock();
        static const auto real = next<int (*) (pthread_cond_t*, pthread_mutex_t*)> ("pthread_cond_wait");
        return real (condition, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* time)
    {
        realtimeCalls::noteLock();
        static const auto real = next<int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*)> ("pthread_cond_timedwait");
        return real (condition, mutex, time);
    }

    int sem_wait (sem_t* semaphore)
    {
        realtimeCalls::noteLock();
        static const auto real = next<int (*) (sem_t*)> ("sem_wait");
        return real (semaphore);
    }
}
