// The Base64 encoder against OpenSSL's on random bytes, and its text decoded back.
#include "des/base64/base64.h"
#include "support/hex.h"
#include "support/openssl_oracle.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace textdes {
namespace {

using testing::toHex;

TEST(Base64RandomTest, MatchesOpenSslAndDecodesBack)
{
    std::mt19937 random(4648);
    for (std::size_t length = 0; length < 600; ++length) {
        ByteVector bytes(length);
        for (std::uint8_t& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        const ByteVector encoded = base64Encode(bytes);
        ASSERT_EQ(encoded.back(), 0);
        const std::string text(encoded.begin(), encoded.end() - 1);
        const ByteVector theirs = testing::opensslBase64(bytes);
        ASSERT_EQ(text, std::string(theirs.begin(), theirs.end()));
        ASSERT_EQ(text.size(), 4 * ((length + 2) / 3));
        ASSERT_EQ(text.find_first_of("\r\n"), std::string::npos);

        // The bytes come back followed by a zero byte per closing "=" and one more.
        ByteVector expected = bytes;
        expected.insert(expected.end(), (3 - length % 3) % 3 + 1, 0x00);
        std::int32_t size = -1;
        const ByteVector back = base64Decode(ByteVector(text.begin(), text.end()), size);
        ASSERT_EQ(toHex(back), toHex(expected)) << length;
        ASSERT_EQ(static_cast<std::size_t>(size), back.size());
    }
}

} // namespace
} // namespace textdes
