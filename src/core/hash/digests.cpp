// SPDX-License-Identifier: MIT

#include "core/hash/digests.h"

#include "core/hash/hmac.h"

namespace textdes {

// Each call passes a generic lambda to withShaFunction, which runs it on the chosen hash's own
// type, so one body serves both word sizes.
std::size_t shaDigestSize(ShaDigest digest)
{
    return withShaFunction(digest, [](const auto& function) { return function.digestSize; });
}

void shaHash(ShaDigest digest, const std::uint8_t* data, std::size_t size, std::uint8_t* into)
{
    withShaFunction(digest, [&](const auto& function) { hashBytes(function, data, size, into); });
}

void shaHmac(ShaDigest digest, const std::uint8_t* key, std::size_t keySize, const std::uint8_t* message,
             std::size_t size, std::uint8_t* into)
{
    withShaFunction(digest, [&](const auto& function) {
        // Lives for this one MAC; its destructor clears both keyed states.
        const KeyedHash keyed(function, key, keySize);
        keyed.mac(message, size, into);
    });
}

} // namespace textdes
