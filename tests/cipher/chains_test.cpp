// SPDX-License-Identifier: MIT
//
// Many chains under one key against OpenSSL's libcrypto, one EVP call per
// chain: counts around each lane width, lengths that end chains at every
// step, runs that span the staging, on every lane width this processor has.
#include "core/cipher/bitsliced.h"
#include "core/cipher/chains.h"
#include "support/forced_lanes.h"
#include "support/hex.h"
#include "support/openssl_oracle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(__linux__) && defined(__GNUC__)
#include <alloca.h>
#endif

namespace textdes {
namespace {

using testing::OpenSslPadding;
using testing::opensslCipher;
using testing::toHex;

ByteVector randomBytes(std::size_t length, std::mt19937& random)
{
    ByteVector bytes(length);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// Every chain in one buffer, each followed by a guard block that no call may
// touch.
class ChainSet {
public:
    ChainSet(const std::vector<std::size_t>& lengths, std::mt19937& random)
    {
        std::size_t total = 0;
        for (const std::size_t blocks : lengths)
            total += 8 * (blocks + 1);
        m_bytes = randomBytes(total, random);
        m_original = m_bytes;
        std::size_t at = 0;
        for (const std::size_t blocks : lengths) {
            m_ivs.push_back(randomBytes(8, random));
            m_offsets.push_back(at);
            at += 8 * (blocks + 1);
        }
        for (std::size_t i = 0; i < lengths.size(); ++i)
            m_chains.push_back({m_bytes.data() + m_offsets[i], lengths[i], m_ivs[i].data()});
    }

    const std::vector<BlockChain>& chains() const { return m_chains; }
    const ByteVector& iv(std::size_t i) const { return m_ivs[i]; }
    ByteVector original(std::size_t i) const { return slice(m_original, i); }
    ByteVector now(std::size_t i) const { return slice(m_bytes, i); }
    bool guardsKept() const
    {
        for (std::size_t i = 0; i < m_chains.size(); ++i) {
            const std::size_t guard = m_offsets[i] + 8 * m_chains[i].blocks;
            if (std::memcmp(m_bytes.data() + guard, m_original.data() + guard, 8) != 0)
                return false;
        }
        return true;
    }

private:
    ByteVector slice(const ByteVector& bytes, std::size_t i) const
    {
        const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(m_offsets[i]);
        return ByteVector(begin, begin + static_cast<std::ptrdiff_t>(8 * m_chains[i].blocks));
    }

    ByteVector m_bytes;
    ByteVector m_original;
    std::vector<ByteVector> m_ivs;
    std::vector<std::size_t> m_offsets;
    std::vector<BlockChain> m_chains;
};

// Runs the chains through desCipherChains and each through OpenSSL on its
// own, every key size, both modes and directions; the first chain that
// differs fails the test.
void checkAgainstOpenSsl(const std::vector<std::size_t>& lengths, std::mt19937& random)
{
    for (const std::size_t keySize : {8, 16, 24}) {
        for (const bool cbc : {true, false}) {
            for (const bool encrypt : {true, false}) {
                SCOPED_TRACE(std::to_string(lengths.size()) + " chains, key of " + std::to_string(keySize)
                             + (cbc ? ", CBC" : ", ECB") + (encrypt ? ", encrypt" : ", decrypt"));
                const ByteVector key = randomBytes(keySize, random);
                ChainSet set(lengths, random);
                desCipherChains(encrypt ? CipherDirection::Encrypt : CipherDirection::Decrypt,
                                cbc ? ChainMode::CBC : ChainMode::ECB, key.data(), key.size(),
                                set.chains().data(), set.chains().size());
                for (std::size_t i = 0; i < lengths.size(); ++i) {
                    if (lengths[i] == 0) {
                        continue;
                    }
                    const ByteVector expected
                        = opensslCipher(encrypt, cbc, OpenSslPadding::None, key, set.iv(i), set.original(i));
                    ASSERT_EQ(toHex(set.now(i)), toHex(expected)) << "chain " << i << " of " << lengths[i];
                }
                ASSERT_TRUE(set.guardsKept());
            }
        }
    }
}

// Each lane width forced in turn, the processor's own choice again after.
class ChainsTest : public testing::ForcedLanesTest {
protected:
    void SetUp() override
    {
        if constexpr (SlicedTransform::available) {
            if (!forceLanes())
                GTEST_SKIP() << "this build or processor has no " << testing::laneName(GetParam());
        } else if (GetParam() != SlicedTransform::Lanes::Sse2) {
            GTEST_SKIP() << "no bitsliced transform here; the table transform runs once";
        }
    }

    std::mt19937 m_random{20270101};
};

// Around every lane width as many chains of random lengths, so that lanes
// end and take new chains at every step and the tail drains through the
// table transform.
TEST_P(ChainsTest, CountsAroundTheLaneWidthsMatchOpenSsl)
{
    for (const std::size_t count : {1, 2, 31, 32, 127, 128, 129, 255, 256, 257, 511, 512, 513}) {
        std::vector<std::size_t> lengths(count);
        for (std::size_t& blocks : lengths)
            blocks = m_random() % 201;
        checkAgainstOpenSsl(lengths, m_random);
    }
}

// Chains of one length fill the lanes together and end together; short ones
// of 8 blocks must fill the decryption's batches too.
TEST_P(ChainsTest, ChainsOfOneLengthMatchOpenSsl)
{
    for (const auto& [count, blocks] :
         {std::pair<std::size_t, std::size_t>{600, 8}, {257, 1}, {40, 64}, {3, 700}}) {
        checkAgainstOpenSsl(std::vector<std::size_t>(count, blocks), m_random);
    }
}

// A chain longer than two stagings among short ones, empty chains between:
// its runs carry the ciphertext before them across stagings.
TEST_P(ChainsTest, LongChainsAmongShortOnesMatchOpenSsl)
{
    std::vector<std::size_t> lengths = {0, 5, 1300, 0, 0, 511, 1, 513, 0};
    for (std::size_t i = 0; i < 300; ++i)
        lengths.push_back(i % 7 == 0 ? 0 : 1 + m_random() % 12);
    lengths.push_back(2000);
    checkAgainstOpenSsl(lengths, m_random);
}

INSTANTIATE_TEST_SUITE_P(Widths, ChainsTest, testing::everyLaneWidth(), testing::laneTestName);

// No chains, or only empty ones (whose data and IV are never read), change
// nothing.
TEST(ChainsEdgeTest, NoBlocksTouchNothing)
{
    const std::uint8_t key[24] = {1, 2, 3};
    desCipherChains(CipherDirection::Encrypt, ChainMode::CBC, key, 8, nullptr, 0);
    const std::vector<BlockChain> empty(300);
    for (const CipherDirection direction : {CipherDirection::Encrypt, CipherDirection::Decrypt}) {
        for (const ChainMode mode : {ChainMode::CBC, ChainMode::ECB})
            desCipherChains(direction, mode, key, sizeof key, empty.data(), empty.size());
    }
}

// ECB reads no IV: chains without one are enciphered all the same.
TEST(ChainsEdgeTest, EcbReadsNoIv)
{
    std::mt19937 random(7);
    const ByteVector key = randomBytes(24, random);
    const ByteVector plain = randomBytes(8 * 3, random);
    std::vector<ByteVector> buffers(200, plain);
    std::vector<BlockChain> chains;
    for (ByteVector& buffer : buffers)
        chains.push_back({buffer.data(), 3, nullptr});
    desCipherChains(CipherDirection::Encrypt, ChainMode::ECB, key.data(), key.size(), chains.data(),
                    chains.size());
    const ByteVector expected = opensslCipher(true, false, OpenSslPadding::None, key, ByteVector(8), plain);
    for (const ByteVector& buffer : buffers)
        ASSERT_EQ(toHex(buffer), toHex(expected));
}

#if defined(__linux__) && defined(__GNUC__)
// Whether the stack below the caller, as the last call left it, holds
// `pattern`: alloca'd bytes are what that call wrote there.
[[gnu::noinline]] bool stackBelowHolds(const ByteVector& pattern)
{
    constexpr std::size_t depth = 64 * 1024;
    auto* stack = static_cast<std::uint8_t*>(alloca(depth));
    asm volatile("" : : "r"(stack) : "memory");
    return memmem(stack, depth, pattern.data(), pattern.size()) != nullptr;
}

// ECB decryption stages the plaintext itself, so the staging must be wiped
// before the call returns: unwiped, this search finds it.
TEST(ChainsWipeTest, DecryptionLeavesNoPlaintextOnTheStack)
{
    std::mt19937 random(11);
    const ByteVector key = randomBytes(8, random);
    const ByteVector plain = randomBytes(8 * 4, random);
    const ByteVector cipher = opensslCipher(true, false, OpenSslPadding::None, key, ByteVector(8), plain);
    std::vector<ByteVector> buffers(300, cipher);
    std::vector<BlockChain> chains;
    for (ByteVector& buffer : buffers)
        chains.push_back({buffer.data(), 4, nullptr});
    desCipherChains(CipherDirection::Decrypt, ChainMode::ECB, key.data(), key.size(), chains.data(),
                    chains.size());
    const bool left = stackBelowHolds(plain);
    ASSERT_EQ(toHex(buffers.back()), toHex(plain));
    EXPECT_FALSE(left);
}
#endif

} // namespace
} // namespace textdes
