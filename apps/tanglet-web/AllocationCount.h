#pragma once
// The page's frame figures count the main thread's heap allocations: every
// global operator new of the web program goes through AllocationCount.cpp.

#include <cstdint>

namespace TangletWeb {

// operator new calls on the main thread since the program started.
uint64_t MainThreadAllocations();

}  // namespace TangletWeb
