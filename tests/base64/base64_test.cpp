// SPDX-License-Identifier: MIT
//
// The Base64 codec: RFC 4648's vectors, the lenient and the strict reading
// side by side on a table of odd texts, and the size rules.
#include "core/base64/base64.h"
#include "support/hex.h"
#include "support/named_row.h"
#include "support/table_test.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace textdes {
namespace {

using testing::bytesOf;
using testing::fromHex;
using testing::toHex;

// Holds the codec to fixed tables. Small helpers turn each result into a string a row can state,
// and the helpers for encoding and lenient reading also check the reported sizes against the bytes
// produced. Every row of odd texts goes through the lenient reading, the strict reading in one
// call, and the strict decoder fed in pieces, so one expected verdict binds both strict forms. The
// size rules are then tested alone, with lengths too large to allocate.
std::string encodedText(const ByteVector& bytes)
{
    const ByteVector encoded = base64Encode(bytes);
    EXPECT_EQ(static_cast<std::int32_t>(encoded.size()), base64EncodedSize(bytes));
    return std::string(encoded.begin(), encoded.end());
}

// The size starts at -7, which no vector's size can equal, so a decoder that left it unwritten
// would fail the first check.
ByteVector leniently(const std::string& text)
{
    std::int32_t size = -7;
    const ByteVector bytes = base64Decode(bytesOf(text), size);
    EXPECT_EQ(size, static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(size, base64DecodedSize(text.size()));
    return bytes;
}

struct EncodeCase : textdes::testing::NamedRow<EncodeCase> {
    std::string bytes; // hexadecimal
    std::string text;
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

// The strict reading's verdict: the bytes in hexadecimal, or the error and
// its position.
std::string strictly(const std::string& text)
{
    ByteVector bytes{0xAA}; // must be cleared on an error
    const Base64Decoding decoding
        = base64DecodeStrict(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), bytes);
    // On success the 0xAA must be gone too: the row "Empty" expects no bytes, so a decoder that
    // appended to the vector would show "aa" here.
    if (decoding.error == Base64Error::None)
        return toHex(bytes);
    EXPECT_TRUE(bytes.empty());
    // Indexed by the error's numeric value, so the order must follow Base64Error; the same list
    // stands in the test that reads in pieces.
    const char* const names[] = {"None", "Alphabet", "Padding", "Length", "UnusedBits"};
    return std::string(names[static_cast<int>(decoding.error)]) + "@" + std::to_string(decoding.position);
}

struct DecodeCase : textdes::testing::NamedRow<DecodeCase> {
    std::string text;
    // A character outside the alphabet counts as zero bits and characters after the last whole
    // group are not read: "YW Jj" is read as 24, 22, 0, 9, which gives 616009, and the "j" is
    // dropped.
    std::string lenient; // hexadecimal: three bytes for every whole group
    // For UnusedBits the position is that of the last symbol before the padding: in "YWJ=" the J
    // is 9, binary 001001, whose low two bits belong to no byte, hence UnusedBits@2.
    std::string strict;  // hexadecimal, or the error "@" the position counted from 0
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, LenientReadsEveryWholeGroup)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(toHex(leniently(c.text)), c.lenient);
}

TEST_P(DecodeTest, StrictReadsOnlyBase64AsWritten)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(strictly(c.text), c.strict);
}

// Read in pieces, the text gives the same verdict wherever it is cut: in two
// at every place, and one character at a time.
TEST_P(DecodeTest, StrictInPiecesReadsAsWhole)
{
    const DecodeCase& c = GetParam();
    const auto* text = reinterpret_cast<const std::uint8_t*>(c.text.data());
    const auto inPieces = [&](const std::vector<std::size_t>& cuts) {
        // Three spare bytes for each call: the cuts make one more feed than their number, and
        // finish is one more call. "YWJj" with one cut gets 3 + 3 * 3 = 12 bytes.
        ByteVector bytes(c.text.size() / 4 * 3 + 3 * (cuts.size() + 2));
        Base64StrictDecoder decoder;
        std::size_t written = 0;
        std::size_t start = 0;
        for (const std::size_t cut : cuts) {
            // Cuts must ascend, since the piece's length is an unsigned difference. Each feed
            // writes where the one before it stopped.
            written += decoder.feed(text + start, cut - start, bytes.data() + written);
            start = cut;
        }
        written += decoder.feed(text + start, c.text.size() - start, bytes.data() + written);
        std::size_t closing = 0;
        // The verdict comes only here; the feeds return nothing but byte counts. Bytes they wrote
        // before an error are ignored.
        const Base64Decoding decoding = decoder.finish(bytes.data() + written, closing);
        const char* const names[] = {"None", "Alphabet", "Padding", "Length", "UnusedBits"};
        if (decoding.error != Base64Error::None)
            return std::string(names[static_cast<int>(decoding.error)]) + "@"
                + std::to_string(decoding.position);
        bytes.resize(written + closing);
        return toHex(bytes);
    };
    std::vector<std::size_t> everyCharacter;
    // Both ends are included, so an empty first piece and an empty last piece are tried as well.
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
        EXPECT_EQ(inPieces({cut}), c.strict) << "cut at " << cut;
        everyCharacter.push_back(cut);
    }
    EXPECT_EQ(inPieces(everyCharacter), c.strict);
}

// In "WrappedLines" the lenient reading takes the line break as the first symbol of the second
// group: 0, 25, 0, 0 gives 019000, and the last "=" is left over.
const DecodeCase decodeCases[] = {
    {"Empty", "", "", ""},
    {"ShorterThanAGroup", "YWJ", "", "Length@3"},
    {"Rfc4648_foobar", "Zm9vYmFy", "666F6F626172", "666F6F626172"},
    {"Rfc4648_fooba", "Zm9vYmE=", "666F6F626100", "666F6F6261"},
    {"Rfc4648_foob", "Zm9vYg==", "666F6F620000", "666F6F62"},
    {"WholeGroup", "YWJj", "616263", "616263"},
    {"OnePad", "YWI=", "616200", "6162"},
    {"TwoPads", "YQ==", "610000", "61"},
    {"TwoGroups", "YWJjZA==", "616263640000", "61626364"},
    {"LoneLastSymbolUnread", "YWJjZ", "616263", "Length@5"},
    {"SpaceInside", "YW Jj", "616009", "Alphabet@2"},
    {"LineBreakInside", "YW\r\nJj", "616000", "616263"},
    {"WrappedLines", "YWJj\nZA==", "616263019000", "61626364"},
    // Line breaks between the two closing "=" as between any characters;
    // `openssl enc -d -a` gives these bytes for these texts.
    {"LineBreakBetweenPads", "YQ=\n=", "610000", "61"},
    {"CrLfBetweenPads", "YQ=\r\n=", "610000", "61"},
    {"LinesBetweenPads", "YQ=\n\r\n=\n", "610000000000", "61"},
    {"LineBreakBetweenPadsAfterAGroup", "YWJjfQ=\n=", "6162637D0000", "6162637D"},
    {"ThirdPadAfterALineBreak", "YQ=\n=\n=", "610000", "Padding@6"},
    {"TextAfterALineBreakAfterOnePad", "YQ=\nYQ==", "610000610000", "Padding@2"},
    {"LineBreakThenEndAfterOnePad", "YQ=\n", "610000", "Length@4"},
    {"LineBreakAfterPads", "YQ==\r\n", "610000", "61"},
    {"OnePadMissing", "YQ=", "", "Length@3"},
    {"NonzeroBitsUnderPad", "YWJ=", "616240", "UnusedBits@2"},
    {"NonzeroBitsUnderTwoPads", "YR==", "611000", "UnusedBits@1"},
    {"PadInsideText", "YQ==YWJj", "610000616263", "Padding@2"},
    {"PadTooMany", "YQ===", "610000", "Padding@4"},
    {"AllZero", "AAAA", "000000", "000000"},
    {"AllPads", "====", "000000", "Padding@0"},
    {"AllForeign", "----", "000000", "Alphabet@0"},
    {"UrlSafeAlphabetIsForeign", "YW-_", "616000", "Alphabet@2"},
    {"HighBytesAreForeign", "YW\xC3\xA9", "616000", "Alphabet@2"},
    {"AllOnes", "////", "FFFFFF", "FFFFFF"},
};

INSTANTIATE_TEST_SUITE_P(Texts, DecodeTest, ::testing::ValuesIn(decodeCases), testing::caseName);

TEST(Base64SizeTest, FollowsTheSizeRules)
{
    // Encoding rounds up to whole groups and decoding rounds down: 7 bytes need 3 groups, 12
    // characters, while 7 characters hold 1 whole group, 3 bytes.
    const std::pair<std::size_t, std::pair<int, int>> sizes[] = {
        {0, {0, 0}},  {1, {4, 0}},  {2, {4, 0}},   {3, {4, 0}},    {4, {8, 3}},    {5, {8, 3}},
        {7, {12, 3}}, {8, {12, 6}}, {12, {16, 9}}, {16, {24, 12}}, {24, {32, 18}},
    };
    for (const auto& [n, expected] : sizes) {
        EXPECT_EQ(base64EncodedSize(n), expected.first) << n;
        EXPECT_EQ(base64DecodedSize(n), expected.second) << n;
    }
}

// The limits sit where a signed 32-bit size stops holding the result.
TEST(Base64SizeTest, LimitsDoNotWrapAround)
{
    // 1,610,612,733 is 3 * 536,870,911, so the text has 4 * 536,870,911 characters; one more byte
    // opens another group and reaches 2,147,483,648, one past the signed limit.
    EXPECT_EQ(base64EncodedSize(std::size_t{1'610'612'733}), 2'147'483'644);
    EXPECT_LT(base64EncodedSize(std::size_t{1'610'612'734}), 0);
    // Rounding up by adding 2 first would wrap this length to 1 and give a size of 0, so the limit
    // has to be tested before the arithmetic.
    EXPECT_LT(base64EncodedSize(std::size_t{0xFFFF'FFFF'FFFF'FFFF}), 0);
    EXPECT_EQ(base64DecodedSize(std::size_t{2'147'483'647}), 1'610'612'733);
    // Here the text's length passes the signed limit; its decoded size, 1,610,612,736, would still
    // fit.
    EXPECT_LT(base64DecodedSize(std::size_t{2'147'483'648}), 0);
    EXPECT_THROW(makeByteVector(-1), std::length_error);
}

} // namespace
} // namespace textdes
