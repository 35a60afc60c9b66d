// SPDX-License-Identifier: MIT
//
// The white-space scan's vector paths against the byte-at-a-time loop: one
// white-space byte, or a near miss, at every offset of texts as long as two
// vectors and more, from every alignment, and random texts with runs of it.
#include "core/encoding/white_space.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace textdes {
namespace {

// Bytes next to the white space in value, and those whose value less 9 is
// negative as a signed byte, which a signed compare would take for '\t'..'\r'.
constexpr char nearMisses[]
    = {'\x00', '\x08', '\x0e', '\x1f', '!', '\x7f', '\x80', '\x89', '\x8d', '\xa0', '\xff'};
constexpr char whiteSpace[] = {' ', '\t', '\n', '\v', '\f', '\r'};

class WhiteSpaceScanTest : public ::testing::TestWithParam<WhiteSpaceScan> {};

TEST_P(WhiteSpaceScanTest, FindsOneWhiteSpaceAtEveryOffsetFromEveryAlignment)
{
    const auto find = GetParam().find;
    std::string buffer(160, 'A');
    for (std::size_t start = 0; start < 32; ++start) {
        for (std::size_t length = 0; length <= 96; ++length) {
            char* text = buffer.data() + start;
            EXPECT_EQ(find(text, length), length) << "none in " << length << " from " << start;
            for (std::size_t at = 0; at < length; ++at) {
                for (const char c : whiteSpace) {
                    text[at] = c;
                    ASSERT_EQ(find(text, length), at) << int(c) << " at " << at << " of " << length;
                }
                for (const char c : nearMisses) {
                    text[at] = c;
                    ASSERT_EQ(find(text, length), length) << int(c) << " at " << at << " of " << length;
                }
                text[at] = 'A';
            }
        }
    }
}

TEST_P(WhiteSpaceScanTest, MatchesThePlainLoopOnRandomTexts)
{
    const auto find = GetParam().find;
    const auto plain = whiteSpaceScans().front().find;
    std::mt19937 random(20270101);
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 300, '\0');
        const unsigned spaces = random() % 4; // of 256 bytes: none to often
        for (char& c : text)
            c = random() % 256 < spaces ? whiteSpace[random() % 6] : static_cast<char>(random());
        for (std::size_t from = 0; from <= text.size(); from += 1 + random() % 40) {
            const std::size_t expected = plain(text.data() + from, text.size() - from);
            ASSERT_EQ(find(text.data() + from, text.size() - from), expected) << round << " from " << from;
        }
    }
}

TEST(WhiteSpaceScanTest, TheChosenScanIsTheWidest)
{
    const std::string text = std::string(100, 'x') + "\n";
    const auto scans = whiteSpaceScans();
    EXPECT_EQ(findWhiteSpace(text.data(), text.size()), scans.back().find(text.data(), text.size()));
    EXPECT_STREQ(scans.front().name, "plain");
}

INSTANTIATE_TEST_SUITE_P(Scans, WhiteSpaceScanTest, ::testing::ValuesIn(whiteSpaceScans()),
                         [](const ::testing::TestParamInfo<WhiteSpaceScan>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace textdes
