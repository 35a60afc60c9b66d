// SPDX-License-Identifier: MIT

#pragma once

// The SHA family by name: a digest and an HMAC in one call each, and the
// dispatch from a name to its hash that PBKDF2 shares.

#include "core/hash/sha1.h"
#include "core/hash/sha256.h"
#include "core/hash/sha512.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

enum class ShaDigest : std::uint8_t { Sha1, Sha224, Sha256, Sha384, Sha512 };

// Calls `visit` with the hash of that name on the path in use.
template <typename Visit>
decltype(auto) withShaFunction(ShaDigest digest, Visit&& visit)
{
    switch (digest) {
    case ShaDigest::Sha1:
        return visit(sha1Function());
    case ShaDigest::Sha224:
        return visit(sha224Function());
    case ShaDigest::Sha384:
        return visit(sha384Function());
    case ShaDigest::Sha512:
        return visit(sha512Function());
    case ShaDigest::Sha256:
        break;
    }
    return visit(sha256Function());
}

// 20, 28, 32, 48 or 64.
std::size_t shaDigestSize(ShaDigest digest);

// The digest of `size` bytes at `data`, shaDigestSize(digest) bytes.
void shaHash(ShaDigest digest, const std::uint8_t* data, std::size_t size, std::uint8_t* into);

// HMAC of `size` bytes at `message` under `key`, shaDigestSize(digest) bytes.
void shaHmac(ShaDigest digest, const std::uint8_t* key, std::size_t keySize, const std::uint8_t* message,
             std::size_t size, std::uint8_t* into);

} // namespace textdes
