/*
 * Replaces the global operator new and delete to count allocations and, while a trace is on, to
 * group them by call stack. Each form of new goes through Allocate or AllocateAligned, which bump
 * the atomic count and call Trace before they take the memory. StartAllocationTrace empties the
 * stack table and turns tracing on; StopAllocationTrace turns it off, sorts the table and prints
 * it.
 */
#include "bench/AllocationCounter.h"

#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<uint64_t> allocationCount{0};

// The trace keeps its stacks in fixed storage: it must not allocate itself.
constexpr int kFrames = 32;
constexpr int kStacks = 256;
// Only the first depth entries of frames are valid; the rest may be left from an earlier trace.
struct Stack {
    void* frames[kFrames];
    int depth = 0;
    uint64_t count = 0;
};
Stack traced[kStacks];
int tracedStacks = 0;
uint64_t untraced = 0;  // stacks past the table's size
std::atomic<bool> tracing{false};
// Per thread, so that an allocation made inside Trace does not enter it again without end.
thread_local bool insideTrace = false;
const char* traceLabel = "";

void Trace() {
    if (!tracing.load(std::memory_order_relaxed) || insideTrace) return;
    insideTrace = true;
    void* frames[kFrames];
    const int depth = backtrace(frames, kFrames);
    bool found = false;
    for (int i = 0; i < tracedStacks && !found; ++i) {
        Stack& s = traced[i];
        // Depth is compared first, so memcmp reads only entries that were filled in both stacks.
        if (s.depth == depth && std::memcmp(s.frames, frames, sizeof(void*) * static_cast<size_t>(depth)) == 0) {
            ++s.count;
            found = true;
        }
    }
    if (!found) {
        if (tracedStacks < kStacks) {
            Stack& s = traced[tracedStacks++];
            std::memcpy(s.frames, frames, sizeof(void*) * static_cast<size_t>(depth));
            s.depth = depth;
            s.count = 1;
        } else {
            ++untraced;
        }
    }
    insideTrace = false;
}

void* Allocate(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    Trace();
    // malloc(0) may return null, which operator new would take for a failure; asking for one byte
    // avoids that.
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    Trace();
    const std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + align - 1) / align * align;
    // Size 20 at alignment 16 gives (20 + 15) / 16 * 16 = 32. Size 0 rounds to 0 and takes one
    // whole alignment instead.
    return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

}  // namespace

namespace Bench {

uint64_t AllocationCount() {
    return allocationCount.load(std::memory_order_relaxed);
}

// Only the variable's presence counts; an empty value or "0" turns the trace on as well.
bool AllocationTraceWanted() { return std::getenv("TANGLET_BENCH_ALLOCATION_TRACE") != nullptr; }

void StartAllocationTrace(const char* label) {
    if (!AllocationTraceWanted()) return;
    // backtrace loads its unwinder on first use, which allocates: do that now.
    void* warm[2];
    backtrace(warm, 2);
    tracedStacks = 0;
    untraced = 0;
    // The pointer is kept, not the text, so the label must live until StopAllocationTrace.
    traceLabel = label;
    tracing.store(true);
}

void StopAllocationTrace() {
    // The exchange makes a Stop without a Start, or a second Stop, return without a report.
    if (!tracing.exchange(false)) return;
    insideTrace = true;
    std::sort(traced, traced + tracedStacks, [](const Stack& a, const Stack& b) { return a.count > b.count; });
    std::fprintf(stderr, "allocation trace %s: %d distinct stacks (%llu more not kept)\n", traceLabel, tracedStacks,
                 static_cast<unsigned long long>(untraced));
    for (int i = 0; i < tracedStacks; ++i) {
        std::fprintf(stderr, "-- %llu allocations\n", static_cast<unsigned long long>(traced[i].count));
        // Skip operator new (Trace and Allocate are inlined into it).
        const int skip = std::min(1, traced[i].depth);
        // This form writes straight to descriptor 2 and, unlike backtrace_symbols, does not
        // allocate its result.
        backtrace_symbols_fd(traced[i].frames + skip, traced[i].depth - skip, 2);
    }
    insideTrace = false;
}

}  // namespace Bench

// The array and nothrow forms of the library forward to these, so each
// allocation is counted once.
void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

// Memory from malloc and from aligned_alloc is both released with free, so the size and alignment
// can be ignored here.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
