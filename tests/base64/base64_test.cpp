// The Base64 codec: RFC 4648's vectors, the lenient decoding rules on a table
// of odd texts and the size rules.
#include "des/base64/base64.h"
#include "support/hex.h"
#include "support/table_test.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace textdes {
namespace {

using testing::bytesOf;
using testing::fromHex;
using testing::toHex;

// The encoder's text, read as the C string that it is.
std::string encodedText(const ByteVector& bytes)
{
    const ByteVector encoded = base64Encode(bytes);
    EXPECT_FALSE(encoded.empty());
    EXPECT_EQ(encoded.back(), 0) << "no terminating zero byte";
    EXPECT_EQ(static_cast<std::int32_t>(encoded.size()), base64EncodedSize(bytes));
    return std::string(reinterpret_cast<const char*>(encoded.data()));
}

ByteVector decoded(const std::string& text)
{
    std::int32_t size = -7;
    const ByteVector bytes = base64Decode(bytesOf(text), size);
    EXPECT_EQ(size, static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(size, base64DecodedSize(text.size()));
    return bytes;
}

struct EncodeCase {
    const char* name;
    std::string bytes; // hexadecimal
    std::string text;

    friend void PrintTo(const EncodeCase& c, std::ostream* out) { *out << c.name; }
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, WritesStandardBase64)
{
    const EncodeCase& c = GetParam();
    EXPECT_EQ(encodedText(fromHex(c.bytes)), c.text);
}

// RFC 4648 section 10, then bytes that reach both ends of the alphabet.
const EncodeCase encodeCases[] = {
    {"Rfc4648_empty", "", ""},
    {"Rfc4648_f", "66", "Zg=="},
    {"Rfc4648_fo", "666F", "Zm8="},
    {"Rfc4648_foo", "666F6F", "Zm9v"},
    {"Rfc4648_foob", "666F6F62", "Zm9vYg=="},
    {"Rfc4648_fooba", "666F6F6261", "Zm9vYmE="},
    {"Rfc4648_foobar", "666F6F626172", "Zm9vYmFy"},
    {"a", "61", "YQ=="},
    {"ab", "6162", "YWI="},
    {"abc", "616263", "YWJj"},
    {"abcd", "61626364", "YWJjZA=="},
    {"HighBytes", "FFFEFD", "//79"},
    {"Zero", "00", "AA=="},
};

INSTANTIATE_TEST_SUITE_P(Vectors, EncodeTest, ::testing::ValuesIn(encodeCases), testing::caseName);

struct DecodeCase {
    const char* name;
    std::string text;
    std::string bytes; // hexadecimal, the trailing zero byte included

    friend void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, DecodesEveryWholeGroupWithoutRefusing)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(toHex(decoded(c.text)), c.bytes);
}

const DecodeCase decodeCases[] = {
    {"Empty", "", "00"},
    {"ShorterThanAGroup", "YWJ", "00"},
    {"Rfc4648_foobar", "Zm9vYmFy", "666F6F62617200"},
    {"Rfc4648_fooba", "Zm9vYmE=", "666F6F62610000"},
    {"Rfc4648_foob", "Zm9vYg==", "666F6F62000000"},
    {"WholeGroup", "YWJj", "61626300"},
    {"OnePad", "YWI=", "61620000"},
    {"TwoPads", "YQ==", "61000000"},
    {"TwoGroups", "YWJjZA==", "61626364000000"},
    {"LoneLastSymbolUnread", "YWJjZ", "61626300"},
    {"SpaceInside", "YW Jj", "61600900"},
    {"LineBreakInside", "YW\r\nJj", "61600000"},
    {"NonzeroBitsUnderPad", "YWJ=", "61624000"},
    {"PadInsideText", "YQ==YWJj", "61000061626300"},
    {"AllZero", "AAAA", "00000000"},
    {"AllPads", "====", "00000000"},
    {"AllForeign", "----", "00000000"},
    {"UrlSafeAlphabetIsForeign", "YW-_", "61600000"},
    {"HighBytesAreForeign", "YW\xC3\xA9", "61600000"},
    {"AllOnes", "////", "FFFFFF00"},
};

INSTANTIATE_TEST_SUITE_P(Texts, DecodeTest, ::testing::ValuesIn(decodeCases), testing::caseName);

TEST(Base64SizeTest, FollowsTheSizeRules)
{
    const std::pair<std::size_t, std::pair<int, int>> sizes[] = {
        {0, {1, 1}},  {1, {5, 1}},  {2, {5, 1}},    {3, {5, 1}},    {4, {9, 4}},    {5, {9, 4}},
        {7, {13, 4}}, {8, {13, 7}}, {12, {17, 10}}, {16, {25, 13}}, {24, {33, 19}},
    };
    for (const auto& [n, expected] : sizes) {
        EXPECT_EQ(base64EncodedSize(n), expected.first) << n;
        EXPECT_EQ(base64DecodedSize(n), expected.second) << n;
    }
}

// The limits sit where a signed 32-bit size stops holding the result.
TEST(Base64SizeTest, LimitsDoNotWrapAround)
{
    EXPECT_EQ(base64EncodedSize(std::size_t{1'610'612'733}), 2'147'483'645);
    EXPECT_LT(base64EncodedSize(std::size_t{1'610'612'734}), 0);
    EXPECT_LT(base64EncodedSize(std::size_t{0xFFFF'FFFF'FFFF'FFFF}), 0);
    EXPECT_EQ(base64DecodedSize(std::size_t{2'147'483'647}), 1'610'612'734);
    EXPECT_LT(base64DecodedSize(std::size_t{2'147'483'648}), 0);
    EXPECT_THROW(makeByteVector(-1), std::length_error);
}

} // namespace
} // namespace textdes
