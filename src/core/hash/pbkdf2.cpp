// SPDX-License-Identifier: MIT

#include "core/hash/pbkdf2.h"

#include "core/hash/hmac.h"
#include "core/memory/byte_vector.h"
#include "core/memory/secure_zero.h"

#include <algorithm>

namespace textdes {

namespace {

// Derives key bytes one digest-sized block at a time, each from the salt and its own block number.
// shaPbkdf2 picks the hash, and derive keys it with the passphrase once. After a full MAC for the
// first U, the iterations run on two blocks padded in advance: only their fronts are rewritten,
// inner with the previous U and outer with the inner hash.
template <typename Function>
void derive(const Function& function, const std::uint8_t* passphrase, std::size_t passphraseSize,
            const std::uint8_t* salt, std::size_t saltSize, std::uint32_t iterations, std::uint8_t* derived,
            std::size_t length)
{
    using State = typename Function::State;
    using Block = typename Function::Block;
    const KeyedHash<Function> keyed(function, passphrase, passphraseSize);
    const std::size_t digestSize = keyed.digestSize();
    const std::size_t words = digestSize / sizeof(typename Function::Word);

    // S || INT(i), the first message of every output block.
    ByteVector first(saltSize + 4);
    const WipedOnExit wipeFirst(first);
    std::copy_n(salt, saltSize, first.begin());
    Block inner = keyed.digestBlock();
    Block outer = inner;
    State u{};
    State sum{};
    const WipedOnExit wipeInner(inner);
    const WipedOnExit wipeOuter(outer);
    const WipedOnExit wipeU(u);
    const WipedOnExit wipeSum(sum);
    // Blocks count from 1. With 20-byte digests and a length of 48, indexes 1 to 3 run at offsets
    // 0, 20 and 40, and the last copies 8 bytes; a length of 0 runs none.
    for (std::uint32_t index = 1; std::size_t(index - 1) * digestSize < length; ++index) {
        // U1 = HMAC(P, S || INT(i)), Uj = HMAC(P, Uj-1); T = U1 ^ ... ^ Uc,
        // each U kept as the words of the outer hash's state.
        storeBigEndian(index, first.data() + saltSize);
        // Overwrites just the first digestSize bytes of inner, so the padding and length from
        // digestBlock() stay in place for macOfDigest.
        keyed.mac(first.data(), first.size(), inner.data());
        for (std::size_t i = 0; i < words; ++i)
            sum[i]
                = loadBigEndian<typename Function::Word>(inner.data() + i * sizeof(typename Function::Word));
        // Starts at 1 because sum already holds U1; with one iteration the loop is skipped.
        for (std::uint32_t j = 1; j < iterations; ++j) {
            keyed.macOfDigest(inner, outer, u);
            storeDigest(u, digestSize, inner.data());
            for (std::size_t i = 0; i < words; ++i)
                sum[i] ^= u[i];
        }
        const std::size_t offset = std::size_t(index - 1) * digestSize;
        std::array<std::uint8_t, sizeof(State)> bytes;
        const WipedOnExit wipeBytes(bytes);
        storeDigest(sum, digestSize, bytes.data());
        std::copy_n(bytes.begin(), std::min(digestSize, length - offset), derived + offset);
    }
}

} // namespace

void shaPbkdf2(ShaDigest digest, const std::uint8_t* passphrase, std::size_t passphraseSize,
               const std::uint8_t* salt, std::size_t saltSize, std::uint32_t iterations,
               std::uint8_t* derived, std::size_t length)
{
    withShaFunction(digest, [&](const auto& function) {
        derive(function, passphrase, passphraseSize, salt, saltSize, iterations, derived, length);
    });
}

} // namespace textdes
