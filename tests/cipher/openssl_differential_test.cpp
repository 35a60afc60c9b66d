// SPDX-License-Identifier: MIT
//
// The engine against OpenSSL's libcrypto on random keys, IVs and inputs:
// single DES, two- and three-key Triple-DES, ECB and CBC, both directions.
#include "core/cipher/engine.h"
#include "support/hex.h"
#include "support/openssl_oracle.h"
#include "support/reference_engine.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

namespace textdes {
namespace {

using testing::OpenSslPadding;
using testing::opensslCipher;
using testing::padded;
using testing::toHex;

class OpenSslDifferentialTest : public ::testing::Test {
protected:
    ByteVector randomBytes(std::size_t length)
    {
        ByteVector bytes(length);
        for (std::uint8_t& byte : bytes)
            byte = static_cast<std::uint8_t>(m_random());
        return bytes;
    }

    std::size_t randomBelow(std::size_t bound) { return m_random() % bound; }

    std::mt19937 m_random{20261222};
};

TEST_F(OpenSslDifferentialTest, RandomInputsMatchOpenSsl)
{
    constexpr int rounds = 3000;
    for (int round = 0; round < rounds; ++round) {
        const std::size_t keyLength = 8 * (1 + randomBelow(3));
        const ByteVector key = randomBytes(keyLength);
        const ByteVector iv = randomBytes(8);
        const bool cbc = randomBelow(2) == 1;
        const ChainMode mode = cbc ? ChainMode::CBC : ChainMode::ECB;
        const ByteVector plain = randomBytes(randomBelow(101));
        SCOPED_TRACE("round " + std::to_string(round) + ", key " + toHex(key) + ", iv " + toHex(iv)
                     + (cbc ? ", CBC" : ", ECB") + ", plaintext " + toHex(plain));

        ByteVector ours;
        if (plain.empty()) {
            EXPECT_FALSE(
                desCipher(CipherDirection::Encrypt, mode, PaddingScheme::PKCS5Padding, iv, plain, ours, key));
            continue;
        }

        // PKCS#5 both ways: our ciphertext is OpenSSL's, and each side reads the other's.
        ASSERT_TRUE(
            desCipher(CipherDirection::Encrypt, mode, PaddingScheme::PKCS5Padding, iv, plain, ours, key));
        const ByteVector theirs = opensslCipher(true, cbc, OpenSslPadding::Pkcs5, key, iv, plain);
        ASSERT_EQ(toHex(ours), toHex(theirs));
        ByteVector deciphered;
        ASSERT_TRUE(desCipher(CipherDirection::Decrypt, mode, PaddingScheme::PKCS5Padding, iv, theirs,
                              deciphered, key));
        ASSERT_EQ(toHex(deciphered), toHex(plain));

        // The other two schemes are OpenSSL without padding on the text as the
        // reference engine pads it.
        const PaddingScheme scheme
            = randomBelow(2) == 0 ? PaddingScheme::ZeroPadding : PaddingScheme::BitPadding;
        ASSERT_TRUE(desCipher(CipherDirection::Encrypt, mode, scheme, iv, plain, ours, key));
        ASSERT_EQ(toHex(ours),
                  toHex(opensslCipher(true, cbc, OpenSslPadding::None, key, iv, padded(plain, scheme))));

        // Deciphering any whole blocks without padding removal is OpenSSL's raw decryption.
        const ByteVector blocks = randomBytes(8 * (1 + randomBelow(12)));
        ASSERT_TRUE(desCipher(CipherDirection::Decrypt, mode, scheme, iv, blocks, deciphered, key));
        ASSERT_EQ(toHex(deciphered), toHex(opensslCipher(false, cbc, OpenSslPadding::None, key, iv, blocks)));
    }
}

// Long inputs take the engine's batch path (128 blocks at a time) with the
// interleaved and single blocks behind it: sizes around the batch edges.
TEST_F(OpenSslDifferentialTest, LongInputsMatchOpenSsl)
{
    for (const std::size_t blocks : {127, 128, 129, 131, 255, 256, 389, 1000}) {
        for (const std::size_t keyLength : {8, 16, 24}) {
            for (const bool cbc : {true, false}) {
                const ByteVector key = randomBytes(keyLength);
                const ByteVector iv = randomBytes(8);
                const ChainMode mode = cbc ? ChainMode::CBC : ChainMode::ECB;
                const ByteVector input = randomBytes(8 * blocks);
                SCOPED_TRACE(std::to_string(blocks) + " blocks, key " + toHex(key)
                             + (cbc ? ", CBC" : ", ECB"));

                ByteVector ours;
                ASSERT_TRUE(desCipher(CipherDirection::Decrypt, mode, PaddingScheme::ZeroPadding, iv, input,
                                      ours, key));
                ASSERT_EQ(toHex(ours),
                          toHex(opensslCipher(false, cbc, OpenSslPadding::None, key, iv, input)));
                ASSERT_TRUE(desCipher(CipherDirection::Encrypt, mode, PaddingScheme::PKCS5Padding, iv, input,
                                      ours, key));
                ASSERT_EQ(toHex(ours),
                          toHex(opensslCipher(true, cbc, OpenSslPadding::Pkcs5, key, iv, input)));
            }
        }
    }
}

// The key length picks single DES, two-key or three-key Triple-DES; bytes
// behind the slices used make no difference.
TEST_F(OpenSslDifferentialTest, KeyLengthSelectsTheNumberOfDesKeys)
{
    const ByteVector plain = randomBytes(20);
    const ByteVector iv = randomBytes(8);
    for (auto [length, used] : {std::pair{8, 8}, {15, 8}, {16, 16}, {23, 16}, {24, 24}, {40, 24}}) {
        const ByteVector key = randomBytes(static_cast<std::size_t>(length));
        const ByteVector slices(key.begin(), key.begin() + used);
        SCOPED_TRACE(length);
        ByteVector ours;
        ASSERT_TRUE(desCipher(CipherDirection::Encrypt, ChainMode::CBC, PaddingScheme::PKCS5Padding, iv,
                              plain, ours, key));
        EXPECT_EQ(toHex(ours), toHex(opensslCipher(true, true, OpenSslPadding::Pkcs5, slices, iv, plain)));
    }
}

} // namespace
} // namespace textdes
