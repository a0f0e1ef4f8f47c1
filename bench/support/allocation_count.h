#pragma once

#include <cstdint>

namespace bench_support {

// How many times operator new has run in this process so far. Benchmarks that
// link allocation_count.cpp (which replaces the global operator new) report
// the allocations a step makes with it.
uint64_t AllocationsSoFar();

}  // namespace bench_support
