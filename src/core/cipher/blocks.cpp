// SPDX-License-Identifier: MIT

#include "core/cipher/blocks.h"

#include "core/cipher/bitsliced.h"
#include "core/cipher/cbc.h"
#include "core/cipher/ecb.h"
#include "core/cipher/fast_transform.h"
#include "core/cipher/triple_des.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace textdes {

namespace {

// Where the blocks go, in place. CBC encryption is one chain, a block at a
// time through the fast transform. Blocks that do not depend on one another's
// result (ECB, and CBC decryption, whose chain needs only ciphertext) go
// bitsliced in whole batches of 128 (256 with AVX2, 512 with AVX-512) where
// the processor has the lanes for it, and the rest through the fast
// transform, four at a time.
// `chain` starts CBC and is left at the last ciphertext block.
//
// A template only so that a build without the bitsliced transform compiles
// no call to it.
template <typename Sliced>
void dispatchBlocks(CipherDirection direction, bool cbc, const std::uint8_t* key, std::size_t keySize,
                    std::uint8_t* chain, std::uint8_t* data, std::size_t count)
{
    if (cbc && direction == CipherDirection::Encrypt) {
        cbcEncrypt(BlockCipher<FastTransform>(direction, key, keySize), chain, data, data, count);
        std::memcpy(chain, data + 8 * (count - 1), 8);
        return;
    }
    std::size_t sliced = 0;
    if constexpr (Sliced::available) {
        sliced = count / Sliced::width * Sliced::width;
        if (sliced > 0) {
            const BlockCipher<Sliced> cipher(direction, key, keySize);
            if (cbc)
                cbcDecrypt(cipher, chain, data, data, sliced);
            else
                ecb(cipher, data, data, sliced);
        }
    }
    if (sliced == count)
        return;
    const BlockCipher<FastTransform> cipher(direction, key, keySize);
    std::uint8_t* rest = data + 8 * sliced;
    if (cbc)
        cbcDecrypt(cipher, chain, rest, rest, count - sliced);
    else
        ecb(cipher, rest, rest, count - sliced);
}

} // namespace

void desCipherInPlace(CipherDirection direction, ChainMode mode, const std::uint8_t* key, std::size_t keySize,
                      std::uint8_t* chain, std::uint8_t* data, std::size_t count)
{
    if (count > 0)
        dispatchBlocks<SlicedTransform>(direction, mode != ChainMode::ECB, key, keySize, chain, data, count);
}

} // namespace textdes
