// SPDX-License-Identifier: MIT

#pragma once

// Heap allocations counted across the whole process: malloc, calloc and
// realloc are replaced in the benchmark binary (allocation_count.cpp), which
// the library, Qt and the standard library's operator new all call.

#include <cstddef>

namespace textdes::bench {

// How many allocations the process has made so far.
std::size_t allocationCount();

} // namespace textdes::bench
