#include "alloc_count.h"

#if defined(__SANITIZE_ADDRESS__)

long allocations_so_far() { return 0; }
bool allocations_counted() { return false; }

#else

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>
#include <new>

// The C library's own allocator under its internal names; the definitions below
// stand in front of it for the whole process, shared libraries included.
extern "C" {
void* __libc_malloc(size_t n);
void* __libc_calloc(size_t count, size_t n);
void* __libc_realloc(void* p, size_t n);
void* __libc_memalign(size_t alignment, size_t n);
void* __libc_valloc(size_t n);
void* __libc_pvalloc(size_t n);
void __libc_free(void* p);
}

static std::atomic<long> allocations{0};

long allocations_so_far() { return allocations.load(); }
bool allocations_counted() { return true; }

extern "C" {

void* malloc(size_t n) noexcept
{
    allocations++;
    return __libc_malloc(n);
}

void* calloc(size_t count, size_t n) noexcept
{
    allocations++;
    return __libc_calloc(count, n);
}

void* realloc(void* p, size_t n) noexcept
{
    allocations++;
    return __libc_realloc(p, n);
}

void* memalign(size_t alignment, size_t n) noexcept
{
    allocations++;
    return __libc_memalign(alignment, n);
}

void* aligned_alloc(size_t alignment, size_t n) noexcept
{
    allocations++;
    return __libc_memalign(alignment, n);
}

int posix_memalign(void** out, size_t alignment, size_t n) noexcept
{
    allocations++;
    void* p = __libc_memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t n) noexcept
{
    allocations++;
    return __libc_valloc(n);
}

void* pvalloc(size_t n) noexcept
{
    allocations++;
    return __libc_pvalloc(n);
}

void free(void* p) noexcept
{
    __libc_free(p);
}

}  // extern "C"

// operator new is counted here itself rather than through malloc, so that it is
// counted exactly once whichever way the C++ library builds it.
static void* counted_new(size_t n)
{
    allocations++;
    void* p = __libc_malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* operator new(size_t n) { return counted_new(n); }
void* operator new[](size_t n) { return counted_new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    allocations++;
    return __libc_malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept
{
    allocations++;
    return __libc_malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }

#endif
