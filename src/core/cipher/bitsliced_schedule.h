// SPDX-License-Identifier: MIT

#pragma once

// The subkeys as the bitsliced rounds take them: each bit of a subkey a word
// for every lane at once. Shared by the transform, which builds them, and
// the rounds of each width, which apply them.

#include <array>
#include <cstdint>

namespace textdes::sliced {

// A bit of one subkey for all 128 lanes: all ones or all zeros.
struct alignas(16) KeyBit {
    std::uint64_t lanes[2];
};

// One pass's 16 subkeys, bit by bit, in the order the rounds apply them.
using Schedule = std::array<std::array<KeyBit, 48>, 16>;

} // namespace textdes::sliced
