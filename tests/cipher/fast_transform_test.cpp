// SPDX-License-Identifier: MIT
//
// The fast transform against the bit-array reference: single blocks with
// random keys, and whole engine calls against the reference engine.
#include "core/cipher/bit_transform.h"
#include "core/cipher/engine.h"
#include "core/cipher/fast_transform.h"
#include "support/hex.h"
#include "support/reference_engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace textdes {
namespace {

using testing::toHex;

// Each byte takes one generator step and keeps its low eight bits, so the data depends on the seed
// and on the order of the calls. Adding or moving a call shifts the keys and blocks drawn after
// it.
ByteVector randomBytes(std::size_t size, std::mt19937& random)
{
    ByteVector bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST(FastTransformTest, MatchesTheReferenceOnRandomKeysAndBlocks)
{
    // mt19937's sequence is fixed by the C++ standard, so a failing round comes back with the same
    // key and block on the next run.
    std::mt19937 random(46);
    for (int round = 0; round < 2000; ++round) {
        const ByteVector key = randomBytes(8, random);
        const ByteVector block = randomBytes(8, random);
        SCOPED_TRACE("key " + toHex(key) + ", block " + toHex(block));
        const testing::SingleDes<BitTransform> reference(key.data());
        const testing::SingleDes<FastTransform> fast(key.data());
        // Decryption gets the same random block, not the ciphertext just made. A fault that
        // cancels out in a round trip therefore still shows, because each direction is held to the
        // reference by itself.
        for (const CipherDirection direction : {CipherDirection::Encrypt, CipherDirection::Decrypt})
            ASSERT_EQ(fast(direction, loadBlock(block.data())),
                      reference(direction, loadBlock(block.data())));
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
    // When decrypting, 261 blocks are two batches of 128, one group of four and one single block.
    // Encrypting whole blocks adds a padding block, so 127 blocks of input become a full batch of
    // 128.
    for (const std::size_t blocks : {127, 128, 129, 261})
        lengths.push_back(8 * blocks);
    // 1027 bytes: a batch of whole blocks with a partial block of three bytes behind it.
    lengths.push_back(8 * 128 + 3);
    for (const std::size_t length : lengths) {
        for (const std::size_t keyLength : {8, 16, 24}) {
            for (const ChainMode mode : modes) {
                for (const PaddingScheme scheme : schemes) {
                    for (const CipherDirection direction :
                         {CipherDirection::Encrypt, CipherDirection::Decrypt}) {
                        // Drawn anew for each combination: 70 lengths by 3 key lengths, 2 modes, 3
                        // schemes and 2 directions make 2520 cases.
                        const ByteVector key = randomBytes(keyLength, random);
                        const ByteVector iv = randomBytes(8, random);
                        const ByteVector input = randomBytes(length, random);
                        SCOPED_TRACE("key " + toHex(key) + ", iv " + toHex(iv) + ", input " + toHex(input)
                                     + ", mode " + std::to_string(static_cast<int>(mode)) + ", scheme "
                                     + std::to_string(static_cast<int>(scheme)) + ", direction "
                                     + std::to_string(static_cast<int>(direction)));
                        const auto expected
                            = testing::referenceCipher(direction, mode, scheme, iv, input, key);
                        ByteVector output;
                        // The reference returns no value where it refuses the input, and the
                        // engine has to return false for exactly those cases. Output is compared
                        // only after both have accepted.
                        ASSERT_EQ(desCipher(direction, mode, scheme, iv, input, output, key),
                                  expected.has_value());
                        if (expected) {
                            ASSERT_EQ(toHex(output), toHex(*expected));
                        }
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace textdes
