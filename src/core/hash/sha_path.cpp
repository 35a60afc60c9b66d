// SPDX-License-Identifier: MIT

#include "core/hash/sha_path.h"

#include <atomic>

#if defined(TEXTDES_SHA_INSTRUCTIONS)
#include <cpuid.h>
#endif

namespace textdes {

namespace {

#if defined(TEXTDES_SHA_INSTRUCTIONS)
// SHA (leaf 7, EBX bit 29) with the SSSE3 and SSE4.1 shuffles and blends
// its code uses (leaf 1, ECX bits 9 and 19). The 128-bit registers are
// saved by every x86-64 system.
ShaPath detectWidestPath()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return ShaPath::Scalar;
    const bool shuffles = (ecx & (1u << 9)) != 0 && (ecx & (1u << 19)) != 0;
    if (!shuffles || __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0)
        return ShaPath::Scalar;
    return (ebx & (1u << 29)) != 0 ? ShaPath::Instructions : ShaPath::Scalar;
}
#else
ShaPath detectWidestPath()
{
    return ShaPath::Scalar;
}
#endif

ShaPath widestPath()
{
    static const ShaPath path = detectWidestPath();
    return path;
}

std::atomic<ShaPath>& chosenPath()
{
    static std::atomic<ShaPath> chosen{widestPath()};
    return chosen;
}

} // namespace

ShaPath shaPath()
{
    return chosenPath().load(std::memory_order_relaxed);
}

ShaPath shaWidestPath()
{
    return widestPath();
}

bool shaUsePath(ShaPath path)
{
    if (static_cast<int>(path) > static_cast<int>(widestPath()))
        return false;
    chosenPath().store(path, std::memory_order_relaxed);
    return true;
}

} // namespace textdes
