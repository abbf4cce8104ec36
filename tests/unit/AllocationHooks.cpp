// Replaces the global operator new and delete, and with glibc malloc, calloc
// and realloc, so that allocations can be counted.
#include "RealtimeCallCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    void* allocate (std::size_t size)
    {
        realtimeCalls::noteAllocation();

        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        realtimeCalls::noteAllocation();

        const auto align = static_cast<std::size_t> (alignment);
        const auto rounded = (size + align - 1) / align * align;
        if (void* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
            return p;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }

// Clang declares and calls the sized forms only with -fsized-deallocation.
#if defined (__cpp_sized_deallocation)
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
#endif

// The framework's containers allocate with malloc and realloc rather than
// operator new. The sanitizers bring their own malloc, so only the plain build
// counts these. GCC names a sanitizer with a macro, clang with __has_feature.
#if defined (__has_feature)
 #define ZABRO_HAS_FEATURE(feature) __has_feature (feature)
#else
 #define ZABRO_HAS_FEATURE(feature) 0
#endif

#if defined (__GLIBC__) && ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__) \
    && ! ZABRO_HAS_FEATURE (address_sanitizer) && ! ZABRO_HAS_FEATURE (thread_sanitizer)
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    void* malloc (std::size_t size) noexcept
    {
        realtimeCalls::noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        realtimeCalls::noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        realtimeCalls::noteAllocation();
        return __libc_realloc (p, size);
    }
}
#endif
