// SPDX-License-Identifier: MIT

#pragma once

// SHA-256 and SHA-224 (FIPS 180-4, sections 6.2 and 6.3): one compression,
// two initial states.

#include "core/hash/hash_function.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// The round constants, which the SHA instructions' code shares.
extern const std::uint32_t sha256RoundConstants[64];

// The portable compression, the reference.
void sha256CompressScalar(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);

// SHA-256 and SHA-224 on the path in use (sha_path.h).
Sha256Function sha256Function();
Sha256Function sha224Function();

} // namespace textdes
