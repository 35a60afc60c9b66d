// SPDX-License-Identifier: MIT

#include "core/cipher/engine.h"

#include "core/cipher/bitsliced.h"
#include "core/cipher/cbc.h"
#include "core/cipher/cipher_stream.h"
#include "core/cipher/ecb.h"
#include "core/cipher/fast_transform.h"
#include "core/cipher/padding.h"
#include "core/cipher/triple_des.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace textdes {

namespace {

// Where the blocks go, in place. CBC encryption is one chain, a block at a
// time through the fast transform. Blocks that do not depend on one another's
// result (ECB, and CBC decryption, whose chain needs only ciphertext) go
// bitsliced in whole batches of 128 (256 with AVX2) where the processor has
// the lanes for it, and the rest through the fast transform, four at a time.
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

// What tells desCipher and desCipherStrict apart.
enum class Rules { Lenient, Strict };

CipherResult run(CipherDirection direction, ChainMode mode, PaddingScheme scheme, const ByteVector& iv,
                 const ByteVector& input, ByteVector& output, const ByteVector& key, Rules rules)
{
    const bool cbc = mode != ChainMode::ECB;
    const bool strict = rules == Rules::Strict;
    // Strictly, no bytes are a plaintext like any other, one block of padding
    // once encrypted, and a ciphertext is whole blocks.
    const bool emptyPlaintext = strict && input.empty() && direction == CipherDirection::Encrypt;
    const std::optional<std::uint32_t> paddedLength
        = textdes::paddedLength(direction, scheme, emptyPlaintext ? 1 : input.size());
    if (key.size() < 8 || (cbc && iv.size() < 8) || !paddedLength
        || (!strict && static_cast<std::uint32_t>(scheme) > 2)
        || (strict && direction == CipherDirection::Decrypt && input.size() % 8 != 0))
        return CipherResult::Refused;

    // One buffer, worked on in place: when encrypting it holds the plaintext
    // until the blocks are enciphered. Bytes behind the last whole block are
    // never deciphered: they come out as zeros, as from a fresh buffer.
    ByteVector result(*paddedLength);
    const std::size_t taken = direction == CipherDirection::Encrypt ? input.size() : input.size() / 8 * 8;
    std::copy_n(input.begin(), taken, result.begin());
    CipherStream stream(direction, {mode, scheme}, strict ? PaddingRule::Checked : PaddingRule::Class,
                        key.data(), key.size(), iv.data());
    std::size_t length = taken;
    if (stream.finish(result.data(), length) == StreamEnd::BadPadding)
        return CipherResult::BadPadding;
    // The class's rule takes off PKCS#5 padding alone, and keeps the bytes
    // of a deciphered text behind its blocks otherwise.
    if (strict || direction == CipherDirection::Encrypt || scheme == PaddingScheme::PKCS5Padding)
        result.resize(length);
    output = std::move(result);
    return CipherResult::Done;
}

} // namespace

void desCipherInPlace(CipherDirection direction, ChainMode mode, const std::uint8_t* key, std::size_t keySize,
                      std::uint8_t* chain, std::uint8_t* data, std::size_t count)
{
    if (count > 0)
        dispatchBlocks<SlicedTransform>(direction, mode != ChainMode::ECB, key, keySize, chain, data, count);
}

bool desCipher(CipherDirection direction, ChainMode mode, PaddingScheme scheme, const ByteVector& iv,
               const ByteVector& input, ByteVector& output, const ByteVector& key)
{
    return run(direction, mode, scheme, iv, input, output, key, Rules::Lenient) == CipherResult::Done;
}

CipherResult desCipherStrict(CipherDirection direction, ChainMode mode, PaddingScheme scheme,
                             const ByteVector& iv, const ByteVector& input, ByteVector& output,
                             const ByteVector& key)
{
    return run(direction, mode, scheme, iv, input, output, key, Rules::Strict);
}

} // namespace textdes
