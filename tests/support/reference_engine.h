// SPDX-License-Identifier: MIT

#pragma once

// desCipher's contract computed the plain way, for tests and fuzzers to hold
// the engine to: the padding, the key arrangement of single and Triple-DES
// and the CBC chain written out here, one block at a time through single DES
// on one transform. The bit-array reference is the default; the fuzzer takes
// the fast transform for speed, which its own harness checks against the
// reference.

#include "core/cipher/bit_transform.h"
#include "core/cipher/block_bytes.h"
#include "core/cipher/cipher_types.h"
#include "core/memory/byte_vector.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace textdes::testing {

// The input and its padding: 1 to 8 bytes, a whole block when the input is
// whole blocks; none without padding.
inline ByteVector padded(const ByteVector& input, PaddingScheme scheme)
{
    ByteVector bytes = input;
    if (scheme == PaddingScheme::NoPadding)
        return bytes;
    const std::size_t count = 8 - input.size() % 8;
    for (std::size_t i = 0; i < count; ++i) {
        switch (scheme) {
        case PaddingScheme::ZeroPadding:
            bytes.push_back(0x00);
            break;
        case PaddingScheme::BitPadding:
            bytes.push_back(i == 0 ? 0x80 : 0x00);
            break;
        case PaddingScheme::PKCS5Padding:
            bytes.push_back(static_cast<std::uint8_t>(count));
            break;
        case PaddingScheme::X923Padding:
        case PaddingScheme::ISO10126Padding: // its random bytes are not this reference's: zeros stand in
            bytes.push_back(i + 1 == count ? static_cast<std::uint8_t>(count) : 0x00);
            break;
        case PaddingScheme::NoPadding:
            break;
        }
    }
    return bytes;
}

// One 8-byte DES key both ways, a block at a time.
template <typename Transform>
class SingleDes {
public:
    explicit SingleDes(const std::uint8_t* key)
    {
        Transform::buildSchedule(key, CipherDirection::Encrypt, m_encrypt);
        Transform::buildSchedule(key, CipherDirection::Decrypt, m_decrypt);
    }

    std::uint64_t operator()(CipherDirection direction, std::uint64_t block) const
    {
        std::uint8_t bytes[8] = {};
        storeBlock(block, bytes);
        Transform::cipherBlocks(direction == CipherDirection::Encrypt ? &m_encrypt : &m_decrypt, 1, bytes,
                                bytes, 1);
        return loadBlock(bytes);
    }

private:
    typename Transform::Schedule m_encrypt{};
    typename Transform::Schedule m_decrypt{};
};

// The whole blocks of `data` enciphered or deciphered, ECB or CBC, with one
// key of 8 bytes, two-key Triple-DES for 16 to 23 and three-key for 24 or
// more, as E(K3) D(K2) E(K1). Bytes behind the last whole block are not
// deciphered: the result holds zeros there.
template <typename Transform = BitTransform>
ByteVector referenceBlocks(CipherDirection direction, bool cbc, const ByteVector& iv, const ByteVector& data,
                           const ByteVector& key)
{
    const bool encrypt = direction == CipherDirection::Encrypt;
    const std::size_t keyCount = std::min<std::size_t>(key.size() / 8, 3);
    const SingleDes<Transform> k1(key.data());
    const SingleDes<Transform> k2(keyCount == 1 ? key.data() : key.data() + 8);
    const SingleDes<Transform> k3(keyCount == 3 ? key.data() + 16 : key.data());
    constexpr CipherDirection E = CipherDirection::Encrypt;
    constexpr CipherDirection D = CipherDirection::Decrypt;
    const auto des = [&](std::uint64_t block) {
        if (keyCount == 1)
            return k1(direction, block);
        return encrypt ? k3(E, k2(D, k1(E, block))) : k1(D, k2(E, k3(D, block)));
    };

    ByteVector result(data.size());
    std::uint64_t chain = cbc ? loadBlock(iv.data()) : 0;
    for (std::size_t j = 0; j < data.size() / 8; ++j) {
        const std::uint64_t in = loadBlock(data.data() + 8 * j);
        const std::uint64_t out = encrypt ? des(in ^ chain) : des(in) ^ chain;
        if (cbc)
            chain = encrypt ? out : in;
        storeBlock(out, result.data() + 8 * j);
    }
    return result;
}

// What desCipher gives, or nothing when it refuses the call: a key under 8
// bytes, an unknown scheme, no input or 2^32 - 8 bytes or more, a CBC call
// with an IV under 8 bytes. Decrypting with PKCS5Padding first drops the
// bytes behind the last whole block, then takes off well-formed padding (n
// bytes of value n) exactly, and otherwise every trailing byte up to 0x08.
template <typename Transform = BitTransform>
std::optional<ByteVector> referenceCipher(CipherDirection direction, ChainMode mode, PaddingScheme scheme,
                                          const ByteVector& iv, const ByteVector& input,
                                          const ByteVector& key)
{
    const bool cbc = mode != ChainMode::ECB;
    const auto schemeValue = static_cast<std::int32_t>(scheme);
    if (key.size() < 8 || schemeValue < 0 || schemeValue > 2 || input.empty() || input.size() >= 0xFFFF'FFF8u
        || (cbc && iv.size() < 8))
        return std::nullopt;
    const bool encrypt = direction == CipherDirection::Encrypt;
    ByteVector result
        = referenceBlocks<Transform>(direction, cbc, iv, encrypt ? padded(input, scheme) : input, key);
    if (encrypt || scheme != PaddingScheme::PKCS5Padding)
        return result;

    result.resize(result.size() / 8 * 8);
    const std::uint8_t n = result.empty() ? 0 : result.back();
    if (n >= 1 && n <= 8 && result.size() >= n
        && std::all_of(result.end() - n, result.end(), [n](std::uint8_t byte) { return byte == n; })) {
        result.resize(result.size() - n);
    } else {
        while (!result.empty() && result.back() <= 8)
            result.pop_back();
    }
    return result;
}

} // namespace textdes::testing
