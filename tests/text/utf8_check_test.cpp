// SPDX-License-Identifier: MIT
//
// The core's UTF-8 check: every border of its ranges, whole and cut into
// pieces anywhere; every sequence of up to three bytes, and every four-byte
// lead with its second byte, against a decoder that works from the code
// point's value rather than from byte ranges.
#include "core/text/utf8_check.h"
#include "support/table_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace textdes {
namespace {

// Well-formed UTF-8 by its definition: the bit patterns, then the shortest
// form, no surrogates and nothing past U+10FFFF.
bool isUtf8ByValue(const std::string& bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07u;
        } else {
            return false;
        }
        if (bytes.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = point << 6 | (next & 0x3Fu);
        }
        constexpr std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < shortest[length] || (point >= 0xD800 && point < 0xE000) || point > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

// The check given the bytes in two pieces cut at `at`, or byte by byte.
bool checkedInTwo(const std::string& bytes, std::size_t at)
{
    Utf8Check check;
    const bool first = check.add(bytes.data(), at);
    const bool second = check.add(bytes.data() + at, bytes.size() - at);
    EXPECT_EQ(second, first && second) << "valid again after a fault";
    return second && check.finish();
}

bool checkedByteByByte(const std::string& bytes)
{
    Utf8Check check;
    for (const char byte : bytes)
        check.add(&byte, 1);
    return check.finish();
}

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool utf8;

    friend void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }
};

class Utf8BorderTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8BorderTest, IsTheSameWholeAndInPieces)
{
    const Utf8Case& c = GetParam();
    EXPECT_EQ(isUtf8(c.bytes.data(), c.bytes.size()), c.utf8);
    EXPECT_EQ(isUtf8ByValue(c.bytes), c.utf8) << "the table is wrong";
    for (std::size_t at = 0; at <= c.bytes.size(); ++at)
        EXPECT_EQ(checkedInTwo(c.bytes, at), c.utf8) << "cut at " << at;
    EXPECT_EQ(checkedByteByByte(c.bytes), c.utf8);
}

// Each range's ends, and the bytes just past them, behind ASCII so that a
// check that loses its place after ASCII shows too.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Utf8BorderTest,
    ::testing::Values(
        Utf8Case{"Empty", "", true}, Utf8Case{"Ascii", "plain text\x7F", true},
        Utf8Case{"LoneContinuation", "a\x80", false}, Utf8Case{"OverlongTwoBytes", "a\xC1\xBF", false},
        Utf8Case{"FirstTwoBytes", "a\xC2\x80", true}, Utf8Case{"LastTwoBytes", "a\xDF\xBF", true},
        Utf8Case{"OverlongThreeBytes", "a\xE0\x9F\xBF", false},
        Utf8Case{"FirstThreeBytes", "a\xE0\xA0\x80", true},
        Utf8Case{"LastBeforeSurrogates", "a\xED\x9F\xBF", true},
        Utf8Case{"FirstSurrogate", "a\xED\xA0\x80", false}, Utf8Case{"LastSurrogate", "a\xED\xBF\xBF", false},
        Utf8Case{"FirstAfterSurrogates", "a\xEE\x80\x80", true},
        Utf8Case{"NonCharacter", "a\xEF\xBF\xBF", true},
        Utf8Case{"OverlongFourBytes", "a\xF0\x8F\xBF\xBF", false},
        Utf8Case{"FirstFourBytes", "a\xF0\x90\x80\x80", true},
        Utf8Case{"LastCodePoint", "a\xF4\x8F\xBF\xBF", true},
        Utf8Case{"PastLastCodePoint", "a\xF4\x90\x80\x80", false},
        Utf8Case{"LeadPastF4", "a\xF5\x80\x80\x80", false}, Utf8Case{"ByteFF", "a\xFF", false},
        Utf8Case{"CutAtTheEnd", "a\xE2\x82", false}, Utf8Case{"AsciiInsideACharacter", "a\xE2\x82x", false},
        Utf8Case{"BadThirdByte", "a\xF0\x9F\x98x", false},
        Utf8Case{"ByteOrderMarkThenText", "\xEF\xBB\xBFtext \xE2\x82\xAC", true}),
    testing::caseName);

TEST(Utf8Check, AgreesWithTheCodePointsOnEveryShortSequence)
{
    std::size_t disagreements = 0;
    std::string bytes;
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            for (unsigned third = 0; third < 257; ++third) { // 256: two bytes only
                bytes.assign({static_cast<char>(first), static_cast<char>(second)});
                if (third < 256)
                    bytes.push_back(static_cast<char>(third));
                if (isUtf8(bytes.data(), bytes.size()) != isUtf8ByValue(bytes) && ++disagreements < 5)
                    ADD_FAILURE() << "bytes " << first << " " << second << " " << third;
            }
            // Four bytes: every lead and second byte, with continuations behind.
            bytes.assign({static_cast<char>(first), static_cast<char>(second), '\x80', '\xBF'});
            if (isUtf8(bytes.data(), bytes.size()) != isUtf8ByValue(bytes) && ++disagreements < 5)
                ADD_FAILURE() << "bytes " << first << " " << second << " 0x80 0xBF";
        }
    }
    EXPECT_EQ(disagreements, 0u);
}

struct MarksCase {
    const char* name;
    std::string bytes;
    std::size_t marks;
};

class ByteOrderMarksTest : public ::testing::TestWithParam<MarksCase> {};

TEST_P(ByteOrderMarksTest, CountsOnlyWholeLeadingMarks)
{
    const MarksCase& c = GetParam();
    EXPECT_EQ(leadingByteOrderMarks(c.bytes.data(), c.bytes.size()), c.marks);
}

INSTANTIATE_TEST_SUITE_P(Marks, ByteOrderMarksTest,
                         ::testing::Values(MarksCase{"None", "text", 0}, MarksCase{"Empty", "", 0},
                                           MarksCase{"One", "\xEF\xBB\xBFtext", 1},
                                           MarksCase{"TwoAndNothingElse", "\xEF\xBB\xBF\xEF\xBB\xBF", 2},
                                           MarksCase{"SecondCut", "\xEF\xBB\xBF\xEF\xBB", 1},
                                           MarksCase{"AfterText", "x\xEF\xBB\xBF", 0}),
                         testing::caseName);

} // namespace
} // namespace textdes
