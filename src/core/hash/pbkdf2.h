// SPDX-License-Identifier: MIT

#pragma once

// PBKDF2 (RFC 8018, section 5.2) with HMAC over a hash of the SHA family,
// as `openssl enc -pbkdf2` and PKCS5_PBKDF2_HMAC derive: the keyed states
// made once per derivation, each iteration two compressions.

#include "core/hash/digests.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// `length` bytes into `derived`, which the caller clears. `iterations` is 1
// or more.
void shaPbkdf2(ShaDigest digest, const std::uint8_t* passphrase, std::size_t passphraseSize,
               const std::uint8_t* salt, std::size_t saltSize, std::uint32_t iterations,
               std::uint8_t* derived, std::size_t length);

} // namespace textdes
