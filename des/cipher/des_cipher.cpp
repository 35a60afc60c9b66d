// SPDX-License-Identifier: MIT

#include "des/cipher/des_cipher.h"

#include "des/cipher/bitsliced.h"
#include "des/cipher/cbc.h"
#include "des/cipher/ecb.h"
#include "des/cipher/fast_transform.h"
#include "des/cipher/padding.h"
#include "des/cipher/triple_des.h"
#include "des/core/secure_zero.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace textdes {

namespace {

// Where the blocks go. CBC encryption is one chain, a block at a time
// through the fast transform. Blocks that do not depend on one another's
// result (ECB, and CBC decryption, whose chain needs only ciphertext) go
// bitsliced in whole batches of 128 where the processor has the lanes for it,
// and the rest through the fast transform, four at a time.
//
// A template only so that a build without the bitsliced transform compiles
// no call to it.
template <typename Sliced>
void dispatchBlocks(CipherDirection direction, bool cbc, const ByteVector& iv, const ByteVector& key,
                    const std::uint8_t* source, std::uint8_t* target, std::size_t count)
{
    if (cbc && direction == CipherDirection::Encrypt) {
        cbcEncrypt(BlockCipher<FastTransform>(direction, key), iv.data(), source, target, count);
        return;
    }
    std::size_t sliced = 0;
    if constexpr (Sliced::available) {
        sliced = count / Sliced::width * Sliced::width;
        if (sliced > 0) {
            const BlockCipher<Sliced> cipher(direction, key);
            if (cbc)
                cbcDecrypt(cipher, iv.data(), source, target, sliced);
            else
                ecb(cipher, source, target, sliced);
        }
    }
    if (sliced == count)
        return;
    const BlockCipher<FastTransform> cipher(direction, key);
    const std::uint8_t* previous = sliced == 0 ? iv.data() : source + 8 * (sliced - 1);
    if (cbc)
        cbcDecrypt(cipher, previous, source + 8 * sliced, target + 8 * sliced, count - sliced);
    else
        ecb(cipher, source + 8 * sliced, target + 8 * sliced, count - sliced);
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
        || (!strict && scheme == PaddingScheme::NoPadding)
        || (strict && direction == CipherDirection::Decrypt && input.size() % 8 != 0))
        return CipherResult::Refused;

    // The working copy holds the plaintext when encrypting; it is cleared
    // before its storage goes back, as are the schedules.
    WipedVector<std::uint8_t> working(*paddedLength);
    if (emptyPlaintext)
        writePadding(scheme, working.data(), *paddedLength);
    else
        applyPadding(direction, scheme, input.data(), static_cast<std::uint32_t>(input.size()),
                     working.data());

    ByteVector result(*paddedLength);
    const std::uint32_t blockCount = *paddedLength / 8;
    dispatchBlocks<SlicedTransform>(direction, cbc, iv, key, working.data(), result.data(), blockCount);

    if (direction == CipherDirection::Decrypt && strict) {
        const bool wellFormed = scheme == PaddingScheme::PKCS5Padding ? hasPkcs5Padding(result)
            : scheme == PaddingScheme::BitPadding                     ? removeBitPadding(result)
                                                                      : true;
        if (!wellFormed) {
            // What a wrong key deciphers may still be most of the plaintext.
            secureZero(result.data(), result.size());
            return CipherResult::BadPadding;
        }
        if (scheme == PaddingScheme::PKCS5Padding)
            result.resize(result.size() - result.back());
        else if (scheme == PaddingScheme::ZeroPadding)
            removeZeroPadding(result);
    } else if (direction == CipherDirection::Decrypt && scheme == PaddingScheme::PKCS5Padding) {
        removePkcs5Padding(result, blockCount);
    }
    output = std::move(result);
    return CipherResult::Done;
}

} // namespace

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
