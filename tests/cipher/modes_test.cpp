// SPDX-License-Identifier: MIT
//
// ECB and CBC as the engine writes them, over each transform, against the
// reference engine's blocks: one mode code over the bit-array reference, the
// fast and the bitsliced transform, on block counts around the fast
// transform's groups of four, the bitsliced batches and CBC decryption's runs
// of 128, with one, two and three keys.
#include "core/cipher/bit_transform.h"
#include "core/cipher/bitsliced.h"
#include "core/cipher/cbc.h"
#include "core/cipher/ecb.h"
#include "core/cipher/fast_transform.h"
#include "core/cipher/triple_des.h"
#include "support/forced_lanes.h"
#include "support/hex.h"
#include "support/reference_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <type_traits>

namespace textdes {
namespace {

using testing::toHex;

// 1413 is two batches of 512, then one of 256, one of 128 and five blocks.
const std::size_t blockCounts[] = {1, 3, 4, 5, 127, 128, 129, 255, 256, 260, 384, 513, 1413};
const std::size_t keyLengths[] = {8, 16, 24};
const CipherDirection directions[] = {CipherDirection::Encrypt, CipherDirection::Decrypt};

// The generator comes in by reference, so successive calls go on through one sequence and the key,
// the IV and the input differ. One draw fills one byte, keeping its low eight bits.
ByteVector randomBytes(std::size_t size, std::mt19937& random)
{
    ByteVector bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// A failure shows the key but neither the IV nor the input; those come back by running again, as
// the seeds are fixed.
std::string describe(std::size_t blocks, const ByteVector& key, CipherDirection direction)
{
    return std::to_string(blocks) + " blocks, key " + toHex(key)
        + (direction == CipherDirection::Encrypt ? ", encrypting" : ", decrypting");
}

// ECB both ways, apart and in place, and CBC decryption.
template <typename Transform>
void checkBlocksOnTheirOwn()
{
    // The fixed seed gives the same data on each run. Every case draws from this one sequence, so
    // a change to the counts, the key lengths or the order of the draws changes the data of the
    // cases after it. A failed ASSERT returns from this function, so the first mismatch ends the
    // remaining cases.
    std::mt19937 random(128);
    for (const std::size_t blocks : blockCounts) {
        for (const std::size_t keyLength : keyLengths) {
            for (const CipherDirection direction : directions) {
                const ByteVector key = randomBytes(keyLength, random);
                const ByteVector iv = randomBytes(8, random);
                // Random bytes serve for decryption too: DES maps every 8-byte block to some
                // block, and no padding is read here.
                const ByteVector input = randomBytes(8 * blocks, random);
                SCOPED_TRACE(describe(blocks, key, direction));
                const BlockCipher<Transform> cipher(direction, key);

                // This output is checked against the reference first; the in-place and unaligned
                // results are then compared with it.
                ByteVector output(input.size());
                ecb(cipher, input.data(), output.data(), blocks);
                ASSERT_EQ(toHex(output), toHex(testing::referenceBlocks(direction, false, iv, input, key)));
                ByteVector inPlace = input;
                ecb(cipher, inPlace.data(), inPlace.data(), blocks);
                ASSERT_EQ(toHex(inPlace), toHex(output));
                // A caller's blocks need not be aligned: source and target
                // at odd addresses, apart and in place.
                ByteVector odd(input.size() + 8);
                std::copy(input.begin(), input.end(), odd.begin() + 3);
                // Eight spare bytes leave room for either offset. With one block the buffers hold
                // 16 bytes: the source takes 3 to 10 and the target 5 to 12, hence the ends cut by
                // 5 and by 3 in the comparisons.
                ByteVector oddOutput(input.size() + 8);
                ecb(cipher, odd.data() + 3, oddOutput.data() + 5, blocks);
                ASSERT_EQ(toHex(ByteVector(oddOutput.begin() + 5, oddOutput.end() - 3)), toHex(output));
                ecb(cipher, odd.data() + 3, odd.data() + 3, blocks);
                ASSERT_EQ(toHex(ByteVector(odd.begin() + 3, odd.end() - 5)), toHex(output));

                // The cipher is built for one direction, and CBC decryption needs the decrypting
                // one.
                if (direction == CipherDirection::Decrypt) {
                    const ByteVector expected = testing::referenceBlocks(direction, true, iv, input, key);
                    // cbcDecrypt writes to the chain, so it gets a copy and the IV stays intact
                    // for the second pass.
                    ByteVector chain = iv;
                    cbcDecrypt(cipher, chain.data(), input.data(), output.data(), blocks);
                    ASSERT_EQ(toHex(output), toHex(expected));
                    // The chain must end as the last ciphertext block, which is what the next call
                    // has to XOR into its first block.
                    ASSERT_EQ(toHex(chain), toHex(ByteVector(input.end() - 8, input.end())));
                    // In place, and in two calls that carry the chain.
                    inPlace = input;
                    // The call above left its last input block in the chain, so it has to start
                    // from the IV again.
                    chain = iv;
                    // One block splits into 0 and 1, so an empty call must leave the chain as it
                    // was; 1413 splits into 706 and 707. In place, the plaintext overwrites the
                    // ciphertext, so the last block has to be saved for the chain before it is
                    // lost.
                    const std::size_t half = blocks / 2;
                    cbcDecrypt(cipher, chain.data(), inPlace.data(), inPlace.data(), half);
                    cbcDecrypt(cipher, chain.data(), inPlace.data() + 8 * half, inPlace.data() + 8 * half,
                               blocks - half);
                    ASSERT_EQ(toHex(inPlace), toHex(expected));
                }
            }
        }
    }
}

// GoogleTest puts this name after the suite's, as in BlocksOnTheirOwnTest/Fast. Any type without a
// branch of its own is named Bitsliced.
struct TransformName {
    template <typename Transform>
    static std::string GetName(int)
    {
        if constexpr (std::is_same_v<Transform, BitTransform>)
            return "Reference";
        else if constexpr (std::is_same_v<Transform, FastTransform>)
            return "Fast";
        else
            return "Bitsliced";
    }
};

template <typename Transform>
class BlocksOnTheirOwnTest : public ::testing::Test {
};

using AllTransforms = ::testing::Types<BitTransform, FastTransform, SlicedTransform>;
TYPED_TEST_SUITE(BlocksOnTheirOwnTest, AllTransforms, TransformName);

TYPED_TEST(BlocksOnTheirOwnTest, MatchTheReferenceEngine)
{
    // In a template the branch not taken is not instantiated, so the check is never built for a
    // transform that is unavailable.
    if constexpr (TypeParam::available)
        checkBlocksOnTheirOwn<TypeParam>();
    else
        GTEST_SKIP() << "no bitsliced transform on this processor";
}

// Each lane width on one machine.
class SlicedLanesTest : public testing::ForcedLanesTest {
protected:
    // A skip in SetUp returns at once and keeps the test body from running, so forceLanes is not
    // called when there is no bitsliced transform.
    void SetUp() override
    {
        if constexpr (!SlicedTransform::available)
            GTEST_SKIP() << "no bitsliced transform on this processor";
        if (!forceLanes())
            GTEST_SKIP() << "this build or processor has no " << testing::laneName(GetParam());
    }
};

TEST_P(SlicedLanesTest, MatchTheReferenceEngine)
{
    if constexpr (SlicedTransform::available) {
        // Without this, a width that did not take effect would pass while testing another one.
        ASSERT_EQ(SlicedTransform::lanes(), GetParam());
        checkBlocksOnTheirOwn<SlicedTransform>();
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, SlicedLanesTest, testing::everyLaneWidth(), testing::laneTestName);

template <typename Transform>
class ChainedBlocksTest : public ::testing::Test {
};

// The bitsliced transform takes no chain.
using ChainingTransforms = ::testing::Types<BitTransform, FastTransform>;
TYPED_TEST_SUITE(ChainedBlocksTest, ChainingTransforms, TransformName);

// Each block is XORed with the ciphertext before it, so no block can start until the previous one
// is done. The IV is const here and is not advanced, so both calls below can share it.
TYPED_TEST(ChainedBlocksTest, CbcEncryptionMatchesTheReferenceEngine)
{
    std::mt19937 random(129);
    for (const std::size_t blocks : blockCounts) {
        for (const std::size_t keyLength : keyLengths) {
            const ByteVector key = randomBytes(keyLength, random);
            const ByteVector iv = randomBytes(8, random);
            const ByteVector input = randomBytes(8 * blocks, random);
            SCOPED_TRACE(describe(blocks, key, CipherDirection::Encrypt));
            ByteVector output(input.size());
            cbcEncrypt(BlockCipher<TypeParam>(CipherDirection::Encrypt, key), iv.data(), input.data(),
                       output.data(), blocks);
            ASSERT_EQ(toHex(output),
                      toHex(testing::referenceBlocks(CipherDirection::Encrypt, true, iv, input, key)));
            ByteVector inPlace = input;
            cbcEncrypt(BlockCipher<TypeParam>(CipherDirection::Encrypt, key), iv.data(), inPlace.data(),
                       inPlace.data(), blocks);
            ASSERT_EQ(toHex(inPlace), toHex(output));
        }
    }
}

} // namespace
} // namespace textdes
