#pragma once
// Counts every global operator new in tanglet-bench (the replacement lives in
// AllocationCounter.cpp), so a benchmark can show that a per-frame path stays
// off the heap: read the count before and after the timed loop.

#include <cstdint>

namespace Bench {

// Number of global operator new calls (all forms) since the program started.
uint64_t AllocationCount();

}  // namespace Bench
