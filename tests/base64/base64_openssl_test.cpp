// SPDX-License-Identifier: MIT
//
// The Base64 encoder against OpenSSL's on random bytes, and its text decoded
// back by both readings, also wrapped in lines as OpenSSL wraps them.
#include "core/base64/base64.h"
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
        const std::string text(encoded.begin(), encoded.end());
        const ByteVector theirs = testing::opensslBase64(bytes);
        ASSERT_EQ(text, std::string(theirs.begin(), theirs.end()));
        ASSERT_EQ(text.size(), 4 * ((length + 2) / 3));
        ASSERT_EQ(text.find_first_of("\r\n"), std::string::npos);

        // The lenient reading gives a zero byte for each closing "=".
        ByteVector expected = bytes;
        expected.insert(expected.end(), (3 - length % 3) % 3, 0x00);
        std::int32_t size = -1;
        const ByteVector back = base64Decode(ByteVector(text.begin(), text.end()), size);
        ASSERT_EQ(toHex(back), toHex(expected)) << length;
        ASSERT_EQ(static_cast<std::size_t>(size), back.size());

        // The strict one gives exactly the bytes, from one line or from lines of 64.
        const ByteVector wrapped = testing::opensslBase64Lines(bytes);
        for (const ByteVector& form : {encoded, wrapped}) {
            ByteVector strict;
            ASSERT_EQ(base64DecodeStrict(form.data(), form.size(), strict).error, Base64Error::None)
                << length;
            ASSERT_EQ(toHex(strict), toHex(bytes)) << length;
        }
    }
}

} // namespace
} // namespace textdes
