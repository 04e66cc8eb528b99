/*
 * Replaces the program's global operator new and delete with versions over malloc and free,
 * counting allocation calls per thread. Static initialization keeps a pointer to the main thread's
 * counter, which MainThreadAllocations reads.
 */
#include "apps/tanglet-web/AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {

// Each thread counts its own; the main thread's count is the one read.
thread_local uint64_t t_allocations = 0;
uint64_t* g_mainThreadCount = nullptr;

// Exists for its initializer, which runs before main on the main thread, so the address taken is
// that thread's counter.
const bool g_main = [] {
    g_mainThreadCount = &t_allocations;
    return true;
}();

void* Allocate(std::size_t size) {
    ++t_allocations;
    // malloc(0) may return null, which would look like exhausted memory here, so a request for 0
    // bytes asks for 1.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace TangletWeb {

uint64_t MainThreadAllocations() { return g_mainThreadCount ? *g_mainThreadCount : 0; }

}  // namespace TangletWeb

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++t_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++t_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
