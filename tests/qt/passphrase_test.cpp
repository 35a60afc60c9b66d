// SPDX-License-Identifier: MIT
//
// The key derivations of OpenSSL's passphrase format on published vectors;
// the format itself is checked against the openssl command in the tool's
// tests.
#include "qt/passphrase_p.h"
#include "support/hex.h"
#include "support/named_row.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using textdes::ByteVector;
using textdes::testing::bytesOf;
using textdes::testing::toHex;

struct Pbkdf2Case : textdes::testing::NamedRow<Pbkdf2Case> {
    std::string passphrase;
    std::string salt;
    int iterations;
    std::string derived; // 64 bytes in hex
};

class Pbkdf2Test : public ::testing::TestWithParam<Pbkdf2Case> {};

TEST_P(Pbkdf2Test, GivesThePublishedBytes)
{
    const Pbkdf2Case& c = GetParam();
    const ByteVector derived = textdes::pbkdf2(QCryptographicHash::Sha256, bytesOf(c.passphrase),
                                               bytesOf(c.salt), c.iterations, 64);
    EXPECT_EQ(toHex(derived), c.derived);
    // A shorter length is the same stream cut short.
    const ByteVector shorter = textdes::pbkdf2(QCryptographicHash::Sha256, bytesOf(c.passphrase),
                                               bytesOf(c.salt), c.iterations, 16);
    EXPECT_EQ(toHex(shorter), c.derived.substr(0, 32));
}

// RFC 7914, section 11 (PBKDF2-HMAC-SHA256), two blocks of 32 bytes each.
const Pbkdf2Case pbkdf2Cases[] = {
    {"RFC7914_passwd", "passwd", "salt", 1,
     "55AC046E56E3089FEC1691C22544B605F94185216DDE0465E68B9D57C20DACBC"
     "49CA9CCCF179B645991664B39D77EF317C71B845B1E30BD509112041D3A19783"},
    {"RFC7914_Password", "Password", "NaCl", 80000,
     "4DDCD8F60B98BE21830CEE5EF22701F9641A4418D04C0414AEFF08876B34AB56"
     "A1D425A1225833549ADB841B51C9B3176A272BDEBBA1D078478F62B397F33C8D"},
};

INSTANTIATE_TEST_SUITE_P(Vectors, Pbkdf2Test, ::testing::ValuesIn(pbkdf2Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// EVP_BytesToKey's chain past one digest: D2 = MD5(D1 || passphrase || salt),
// the three-key cipher's key and IV from MD5. Made with
//   openssl enc -des-ede3-cbc -md md5 -pass pass:secret -S 0102030405060708 -P
TEST(BytesToKeyTest, ChainsDigestsAsOpensslEncDoes)
{
    const ByteVector derived = textdes::bytesToKey(QCryptographicHash::Md5, bytesOf("secret"),
                                                   textdes::testing::fromHex("0102030405060708"), 32);
    EXPECT_EQ(toHex(derived),
              "C9E5A1BD216DBE1317E230CEF48F38EE7F0E17AD64022144"
              "BCCEC4A1AA2879AB");
}

TEST(SaltTest, IsFreshEachTime)
{
    EXPECT_EQ(textdes::freshSalt().size(), 8u);
    EXPECT_NE(textdes::freshSalt(), textdes::freshSalt());
}

} // namespace
