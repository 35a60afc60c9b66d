// SPDX-License-Identifier: MIT

#pragma once

// CBC: each plaintext block XOR the ciphertext block before it (the IV for
// the first) is enciphered.

#include "core/cipher/block_bytes.h"
#include "core/cipher/compiler_hints.h"
#include "core/cipher/triple_des.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace textdes {

// One block after another, as each needs the ciphertext of the one before.
// The chain stays in the transform's working form: its permutations are
// linear, so the XOR may come after the initial one, and the working form of
// a ciphertext is what the transform had before its final permutation; none
// of the permutations lies on the chain. `target` may be `source`. Inlined
// (see compiler_hints.h).
template <typename Transform>
TEXTDES_INLINED void cbcEncrypt(const BlockCipher<Transform>& cipher, const std::uint8_t* iv,
                                const std::uint8_t* source, std::uint8_t* target, std::size_t count)
{
    typename Transform::Block feed = Transform::enter(loadBlock(iv));
    for (std::size_t j = 0; j < count; ++j, source += 8, target += 8) {
        typename Transform::Block block = Transform::enter(loadBlock(source)) ^ feed;
        cipher.cipherBlock(block);
        storeBlock(Transform::leave(block), target);
        feed = Transform::feedback(block);
    }
}

// Deciphering needs only ciphertext, so the blocks go through the transform
// on their own, a run of them at a time, and are then XORed with the
// ciphertext before each while the run is still in the cache. In place, the
// run's ciphertext is kept aside first. `chain` holds the block before the
// first (the IV) and is left holding the last ciphertext block, so that a
// long input may come in several calls.
template <typename Transform>
void cbcDecrypt(const BlockCipher<Transform>& cipher, std::uint8_t* chain, const std::uint8_t* source,
                std::uint8_t* target, std::size_t count)
{
    // As long as the widest batch, or the widest lanes are never reached.
    constexpr std::size_t run = 512;
    static_assert(run % Transform::width == 0, "a run must be whole groups of the transform");
    std::uint8_t kept[8 * run];
    const bool inPlace = source == target;
    while (count > 0) {
        const std::size_t blocks = std::min(count, run);
        if (inPlace)
            std::memcpy(kept, source, 8 * blocks);
        const std::uint8_t* ciphertext = inPlace ? kept : source;
        cipher.cipherBlocks(source, target, blocks);
        xorBlock(target, chain);
        for (std::size_t j = 1; j < blocks; ++j)
            xorBlock(target + 8 * j, ciphertext + 8 * (j - 1));
        std::memcpy(chain, ciphertext + 8 * (blocks - 1), 8);
        source += 8 * blocks;
        target += 8 * blocks;
        count -= blocks;
    }
}

} // namespace textdes
