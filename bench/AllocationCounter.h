#pragma once
// Counts every global operator new in tanglet-bench (the replacement lives in
// AllocationCounter.cpp), so a benchmark can show that a per-frame path stays
// off the heap: read the count before and after the timed loop.
//
// To find where a path allocates, run the benchmark with the environment
// variable TANGLET_BENCH_ALLOCATION_TRACE set: between StartAllocationTrace
// and StopAllocationTrace every allocation's call stack is kept, and Stop
// prints the distinct stacks, most frequent first, to stderr as
// "binary(+offset)" frames (addr2line -f -C -e tanglet-bench OFFSET names them).

#include <cstdint>

namespace Bench {

// Number of global operator new calls (all forms) since the program started.
uint64_t AllocationCount();

// Whether TANGLET_BENCH_ALLOCATION_TRACE is set.
bool AllocationTraceWanted();
// Starts keeping call stacks (only when wanted); the label heads the report.
void StartAllocationTrace(const char* label);
// Stops and prints the report (nothing when no trace was started).
void StopAllocationTrace();

}  // namespace Bench
