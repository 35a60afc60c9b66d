// SPDX-License-Identifier: MIT

#pragma once

// SHA-1 (FIPS 180-4, section 6.1), for PBKDF2-HMAC-SHA1.

#include "core/hash/hash_function.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// The portable compression, the reference.
void sha1CompressScalar(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);

// SHA-1 on the path in use (sha_path.h).
Sha1Function sha1Function();

} // namespace textdes
