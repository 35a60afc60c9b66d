// SPDX-License-Identifier: MIT

#include "core/memory/fresh_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace textdes {

void adviseFreshPages(void* data, std::size_t size) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;
    // Below this the block may come from the C library's heap, whose pages
    // are reused from call to call and fault no more.
    constexpr std::size_t worthAsking = std::size_t{16} << 20;
    if (size < worthAsking)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (start + size) & ~(hugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first,
                MADV_HUGEPAGE); // advice: a refusal changes nothing
#else
    (void)data;
    (void)size;
#endif
}

} // namespace textdes
