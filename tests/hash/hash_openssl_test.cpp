// SPDX-License-Identifier: MIT
//
// The core's SHA hashes, HMAC and PBKDF2 against OpenSSL's on random inputs,
// on each path this processor runs: every message length across the
// padding's edges, keys around the block size, and PBKDF2 over several
// output blocks, as PKCS5_PBKDF2_HMAC derives.
#include "core/hash/digests.h"
#include "core/hash/pbkdf2.h"
#include "core/hash/sha_path.h"
#include "support/hex.h"
#include "support/openssl_oracle.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>

namespace textdes {
namespace {

using testing::toHex;

// Pairs one of the core's digests with the name the OpenSSL oracle takes for it; that name also
// goes into the test's name.
struct Named {
    ShaDigest digest;
    const char* openssl;
};

const Named digests[] = {{ShaDigest::Sha1, "SHA1"},
                         {ShaDigest::Sha224, "SHA2-224"},
                         {ShaDigest::Sha256, "SHA2-256"},
                         {ShaDigest::Sha384, "SHA2-384"},
                         {ShaDigest::Sha512, "SHA2-512"}};

// The path is chosen through a free function, so the choice outlives the fixture object. SetUp
// selects it before the body runs and TearDown puts the widest path back, which googletest calls
// even when SetUp skipped.
class ShaOpensslTest : public ::testing::TestWithParam<std::tuple<ShaPath, Named>> {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the body from running, so a path that cannot be selected shows as
        // skipped rather than passing on another one.
        if (!shaUsePath(std::get<0>(GetParam())))
            GTEST_SKIP() << "this processor or build has no SHA instructions";
    }
    void TearDown() override { shaUsePath(shaWidestPath()); }

    ShaDigest digest() const { return std::get<1>(GetParam()).digest; }
    const char* opensslName() const { return std::get<1>(GetParam()).openssl; }

    ByteVector randomBytes(std::size_t length)
    {
        ByteVector bytes(length);
        for (std::uint8_t& byte : bytes)
            byte = static_cast<std::uint8_t>(m_random());
        return bytes;
    }
    // Gives 0 to bound - 1; the bound must not be zero.
    std::size_t below(std::size_t bound) { return m_random() % bound; }

private:
    // The seed is fixed and googletest builds a new fixture for each test, so a failure repeats
    // with the same bytes, and both paths of one digest get the same inputs.
    std::mt19937 m_random{20270101};
};

TEST_P(ShaOpensslTest, HashesEveryLengthAcrossThreeBlocksAsOpensslDoes)
{
    // With 64-byte blocks the padding spills into a further block from 56 bytes on, with the
    // 128-byte blocks of SHA-384 and SHA-512 from 112 on. Going up to 385 passes these edges
    // several times for either size.
    for (std::size_t length = 0; length <= 3 * 128 + 1; ++length) {
        SCOPED_TRACE(length);
        const ByteVector message = randomBytes(length);
        ByteVector ours(shaDigestSize(digest()));
        shaHash(digest(), message.data(), message.size(), ours.data());
        ASSERT_EQ(toHex(ours), toHex(testing::opensslDigest(opensslName(), message)));
    }
}

TEST_P(ShaOpensslTest, HmacWithKeysAroundTheBlockSizeIsOpensslsHmac)
{
    // HMAC pads a key of up to one block with zeros and hashes a longer one first, so the changes
    // lie at 64 to 65 and at 128 to 129 bytes.
    for (std::size_t keySize = 0; keySize <= 2 * 128 + 1; ++keySize) {
        SCOPED_TRACE(keySize);
        const ByteVector key = randomBytes(keySize);
        const ByteVector message = randomBytes(below(300));
        ByteVector ours(shaDigestSize(digest()));
        shaHmac(digest(), key.data(), key.size(), message.data(), message.size(), ours.data());
        ASSERT_EQ(toHex(ours), toHex(testing::opensslHmac(opensslName(), key, message)));
    }
}

TEST_P(ShaOpensslTest, Pbkdf2IsPkcs5Pbkdf2Hmac)
{
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const ByteVector passphrase = randomBytes(below(200));
        const ByteVector salt = randomBytes(below(150));
        // The first 20 trials take 1 to 4 iterations, the others 1 to 3000. Adding 1 keeps the
        // count from being zero.
        const int iterations = 1 + static_cast<int>(below(trial < 20 ? 4 : 3000));
        // For SHA-1's 20 bytes this is 1 to 70, so up to four output blocks, the last usually cut
        // short.
        const std::size_t length = 1 + below(3 * shaDigestSize(digest()) + 10);
        ByteVector ours(length);
        shaPbkdf2(digest(), passphrase.data(), passphrase.size(), salt.data(), salt.size(),
                  static_cast<std::uint32_t>(iterations), ours.data(), length);
        ASSERT_EQ(toHex(ours),
                  toHex(testing::opensslPbkdf2(opensslName(), passphrase, salt, iterations, length)))
            << passphrase.size() << "-byte passphrase, " << salt.size() << "-byte salt, " << iterations
            << " iterations";
    }
}

INSTANTIATE_TEST_SUITE_P(PathsAndDigests, ShaOpensslTest,
                         ::testing::Combine(::testing::Values(ShaPath::Scalar, ShaPath::Instructions),
                                            ::testing::ValuesIn(digests)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // hyphen is dropped: the scalar path with "SHA2-224" becomes
                             // "ScalarSHA2224".
                             std::string name
                                 = std::get<0>(info.param) == ShaPath::Scalar ? "Scalar" : "Instructions";
                             const std::string openssl = std::get<1>(info.param).openssl;
                             for (const char c : openssl)
                                 if (c != '-')
                                     name += c;
                             return name;
                         });

} // namespace
} // namespace textdes
