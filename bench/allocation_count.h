// SPDX-License-Identifier: MIT

#pragma once

// Heap allocations counted across the whole process: malloc, calloc and
// realloc are replaced in the benchmark binary (allocation_count.cpp), which
// the library, Qt and the standard library's operator new all call.

#include <cstddef>

namespace textdes::bench {

// Whether this build counts them (not under the sanitizers), and how many
// allocations the process has made so far.
bool countsAllocations();
std::size_t allocationCount();

} // namespace textdes::bench
