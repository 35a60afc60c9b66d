// The fast transform against the bit-array reference: single blocks with
// random keys, and whole engine calls against an engine built on the reference.
#include "des/cipher/bit_transform.h"
#include "des/cipher/des_cipher.h"
#include "des/cipher/fast_transform.h"
#include "des/cipher/padding.h"
#include "support/hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace textdes {
namespace {

using testing::toHex;

ByteVector randomBytes(std::size_t size, std::mt19937& random)
{
    ByteVector bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

std::uint64_t wordOf(const std::uint8_t* bytes)
{
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8; ++i)
        word = word << 8 | bytes[i];
    return word;
}

// One block of single DES or Triple-DES EDE through the reference routines.
void referenceBlock(CipherDirection direction, const ByteVector& key, std::uint8_t* block)
{
    const std::size_t keyCount = std::min<std::size_t>(key.size() / 8, 3);
    if (keyCount == 1) {
        bits::desBlock(block, bits::buildKeySchedule(key.data()), direction, block);
        return;
    }
    const bits::KeySchedule k1 = bits::buildKeySchedule(key.data());
    const bits::KeySchedule k2 = bits::buildKeySchedule(key.data() + 8);
    const bits::KeySchedule k3 = keyCount == 3 ? bits::buildKeySchedule(key.data() + 16) : k1;
    const bool encrypt = direction == CipherDirection::Encrypt;
    bits::desBlock(block, encrypt ? k1 : k3, direction, block);
    bits::desBlock(block, k2, opposite(direction), block);
    bits::desBlock(block, encrypt ? k3 : k1, direction, block);
}

// The engine's contract built on the reference block: padding, ECB or CBC,
// and PKCS#5 removal after decryption.
ByteVector referenceCipher(CipherDirection direction, ChainMode mode, PaddingScheme scheme,
                           const ByteVector& iv, const ByteVector& input, const ByteVector& key)
{
    ByteVector buffer(input.size() + 8);
    const auto length = applyPadding(direction, scheme, input.data(),
                                     static_cast<std::uint32_t>(input.size()), buffer.data());
    if (!length)
        return {};
    buffer.resize(*length);
    const std::uint32_t blocks = *length / 8;
    std::uint8_t chain[8] = {};
    for (std::size_t i = 0; i < 8; ++i)
        chain[i] = iv[i];
    for (std::uint32_t j = 0; j < blocks; ++j) {
        std::uint8_t* block = buffer.data() + 8 * std::size_t{j};
        std::uint8_t cipherBlock[8] = {};
        for (std::size_t i = 0; i < 8; ++i)
            cipherBlock[i] = block[i];
        if (mode == ChainMode::CBC && direction == CipherDirection::Encrypt)
            bits::xorBytes(block, chain, 8);
        referenceBlock(direction, key, block);
        if (mode == ChainMode::CBC && direction == CipherDirection::Decrypt)
            bits::xorBytes(block, chain, 8);
        for (std::size_t i = 0; i < 8; ++i)
            chain[i] = direction == CipherDirection::Encrypt ? block[i] : cipherBlock[i];
    }
    // Bytes behind the last whole block are not deciphered: the result holds zeros there.
    std::fill(buffer.begin() + 8 * std::size_t{blocks}, buffer.end(), std::uint8_t{0});
    if (direction == CipherDirection::Decrypt && scheme == PaddingScheme::PKCS5Padding)
        removePkcs5Padding(buffer, blocks);
    return buffer;
}

TEST(FastTransformTest, MatchesTheReferenceOnRandomKeysAndBlocks)
{
    std::mt19937 random(46);
    for (int round = 0; round < 2000; ++round) {
        const ByteVector key = randomBytes(8, random);
        const ByteVector block = randomBytes(8, random);
        SCOPED_TRACE("key " + toHex(key) + ", block " + toHex(block));
        for (const CipherDirection direction : {CipherDirection::Encrypt, CipherDirection::Decrypt}) {
            std::uint8_t expected[8] = {};
            bits::desBlock(block.data(), bits::buildKeySchedule(key.data()), direction, expected);
            FastTransform::Schedule schedule{};
            FastTransform::buildSchedule(key.data(), direction, schedule);
            std::uint8_t actual[8] = {};
            FastTransform::cipherBlocks(&schedule, 1, block.data(), actual, 1);
            ASSERT_EQ(wordOf(actual), wordOf(expected));
        }
    }
}

// Every length from 0 to 64 bytes (which covers the four-block groups and the
// blocks behind them), lengths around the 128-block batches, every mode and
// scheme, one, two and three keys.
TEST(FastTransformTest, EngineMatchesTheReferenceEngine)
{
    std::mt19937 random(47);
    const ChainMode modes[] = {ChainMode::ECB, ChainMode::CBC};
    const PaddingScheme schemes[]
        = {PaddingScheme::ZeroPadding, PaddingScheme::BitPadding, PaddingScheme::PKCS5Padding};
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 64; ++length)
        lengths.push_back(length);
    for (const std::size_t blocks : {127, 128, 129, 261})
        lengths.push_back(8 * blocks);
    lengths.push_back(8 * 128 + 3);
    for (const std::size_t length : lengths) {
        for (const std::size_t keyLength : {8, 16, 24}) {
            for (const ChainMode mode : modes) {
                for (const PaddingScheme scheme : schemes) {
                    for (const CipherDirection direction :
                         {CipherDirection::Encrypt, CipherDirection::Decrypt}) {
                        const ByteVector key = randomBytes(keyLength, random);
                        const ByteVector iv = randomBytes(8, random);
                        const ByteVector input = randomBytes(length, random);
                        SCOPED_TRACE("key " + toHex(key) + ", iv " + toHex(iv) + ", input " + toHex(input)
                                     + ", mode " + std::to_string(static_cast<int>(mode)) + ", scheme "
                                     + std::to_string(static_cast<int>(scheme)) + ", direction "
                                     + std::to_string(static_cast<int>(direction)));
                        ByteVector output;
                        desCipher(direction, mode, scheme, iv, input, output, key);
                        ASSERT_EQ(toHex(output),
                                  toHex(referenceCipher(direction, mode, scheme, iv, input, key)));
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace textdes
