// SPDX-License-Identifier: MIT

#pragma once

// SHA-512 and SHA-384 (FIPS 180-4, sections 6.4 and 6.5): one compression,
// two initial states. Portable code alone: the processors here have no
// SHA-512 instructions, and 64-bit rotations are single instructions.

#include "core/hash/hash_function.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

void sha512Compress(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count);

Sha512Function sha512Function();
Sha512Function sha384Function();

} // namespace textdes
