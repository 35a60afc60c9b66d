// SPDX-License-Identifier: MIT

#pragma once

// CBC: each plaintext block XOR the ciphertext block before it (the IV for
// the first) is enciphered.

#include "des/cipher/block_bytes.h"
#include "des/cipher/compiler_hints.h"
#include "des/cipher/triple_des.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace textdes {

// One block after another, as each needs the ciphertext of the one before.
// The chain stays in the transform's working form: its permutations are
// linear, so the XOR may come after the initial one, and the working form of
// a ciphertext is what the transform had before its final permutation; none
// of the permutations lies on the chain. Inlined (see compiler_hints.h).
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
// ciphertext before each while the run is still in the cache. `target` must
// not overlap `source`.
template <typename Transform>
void cbcDecrypt(const BlockCipher<Transform>& cipher, const std::uint8_t* iv, const std::uint8_t* source,
                std::uint8_t* target, std::size_t count)
{
    constexpr std::size_t run = 128;
    static_assert(run % Transform::width == 0, "a run must be whole groups of the transform");
    const std::uint8_t* previous = iv;
    while (count > 0) {
        const std::size_t blocks = std::min(count, run);
        cipher.cipherBlocks(source, target, blocks);
        xorBlock(target, previous);
        for (std::size_t j = 1; j < blocks; ++j)
            xorBlock(target + 8 * j, source + 8 * (j - 1));
        previous = source + 8 * (blocks - 1);
        source += 8 * blocks;
        target += 8 * blocks;
        count -= blocks;
    }
}

} // namespace textdes
