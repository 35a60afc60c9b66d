#pragma once

// Blocks as the big-endian 64-bit words the transforms work on. Written as one
// expression, which compilers turn into a single load or store with a byte swap.

#include <cstdint>

namespace textdes {

inline std::uint64_t loadBlock(const std::uint8_t* bytes)
{
    return std::uint64_t{bytes[0]} << 56 | std::uint64_t{bytes[1]} << 48 | std::uint64_t{bytes[2]} << 40
        | std::uint64_t{bytes[3]} << 32 | std::uint64_t{bytes[4]} << 24 | std::uint64_t{bytes[5]} << 16
        | std::uint64_t{bytes[6]} << 8 | std::uint64_t{bytes[7]};
}

inline void storeBlock(std::uint64_t word, std::uint8_t* bytes)
{
    bytes[0] = static_cast<std::uint8_t>(word >> 56);
    bytes[1] = static_cast<std::uint8_t>(word >> 48);
    bytes[2] = static_cast<std::uint8_t>(word >> 40);
    bytes[3] = static_cast<std::uint8_t>(word >> 32);
    bytes[4] = static_cast<std::uint8_t>(word >> 24);
    bytes[5] = static_cast<std::uint8_t>(word >> 16);
    bytes[6] = static_cast<std::uint8_t>(word >> 8);
    bytes[7] = static_cast<std::uint8_t>(word);
}

} // namespace textdes
