// SPDX-License-Identifier: MIT
//
// glibc's allocator under its exported inner names, so a replacement in the
// program counts every call from every library and passes it on. The
// sanitizers' runtimes own malloc, so their builds count nothing.

#include "allocation_count.h"

#if defined(TEXTDES_COUNT_ALLOCATIONS)

#include <atomic>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {

std::atomic<std::size_t> allocations{0};

} // namespace

extern "C" {

void* malloc(std::size_t size) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}

} // extern "C"

bool textdes::bench::countsAllocations()
{
    return true;
}

std::size_t textdes::bench::allocationCount()
{
    return allocations.load(std::memory_order_relaxed);
}

#else

bool textdes::bench::countsAllocations()
{
    return false;
}

std::size_t textdes::bench::allocationCount()
{
    return 0;
}

#endif
