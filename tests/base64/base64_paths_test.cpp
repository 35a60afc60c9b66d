// SPDX-License-Identifier: MIT
//
// Each vector path of the codec against its scalar code, the reference: the
// encoder and the lenient reading on random inputs of every length across
// the vectors' blocks, and the strict reading, whole and in pieces, on texts
// with a character that is not data at every place. Both readings are
// checked against independent oracles in base64_test.cpp and
// base64_openssl_test.cpp, on the widest path.
#include "core/base64/base64.h"
#include "support/hex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace textdes {
namespace {

using testing::toHex;

const char* pathName(Base64Path path)
{
    switch (path) {
    case Base64Path::Scalar:
        return "Scalar";
    case Base64Path::Ssse3:
        return "Ssse3";
    case Base64Path::Avx2:
        return "Avx2";
    }
    return "?";
}

class Base64PathTest : public ::testing::TestWithParam<Base64Path> {
protected:
    void SetUp() override
    {
        if (!base64UsePath(GetParam()))
            GTEST_SKIP() << "this processor or build has no " << pathName(GetParam()) << " path";
    }
    void TearDown() override { base64UsePath(base64WidestPath()); }

    // What `call` gives on the scalar path, the reference.
    template <typename Call>
    auto onScalar(Call call)
    {
        base64UsePath(Base64Path::Scalar);
        auto result = call();
        base64UsePath(GetParam());
        return result;
    }
};

ByteVector randomBytes(std::mt19937& random, std::size_t length)
{
    ByteVector bytes(length);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// Mostly alphabet characters, with a few others (any byte) among them.
ByteVector randomText(std::mt19937& random, std::size_t length)
{
    ByteVector text = base64Encode(randomBytes(random, length));
    text.resize(length);
    for (std::uint8_t& c : text)
        if (random() % 16 == 0)
            c = static_cast<std::uint8_t>(random());
    return text;
}

// Lengths that cross the blocks of every path (12 and 24 bytes in, 16 and
// 32 characters) and their stores' ends, then a few long ones.
std::vector<std::size_t> lengths()
{
    std::vector<std::size_t> all;
    for (std::size_t n = 0; n <= 130; ++n)
        all.push_back(n);
    for (const std::size_t n : {255, 256, 257, 1000, 4099})
        all.push_back(n);
    return all;
}

TEST_P(Base64PathTest, EncodesAsTheScalarCode)
{
    std::mt19937 random(1);
    for (const std::size_t n : lengths()) {
        const ByteVector bytes = randomBytes(random, n);
        const auto wide = [&] {
            std::u16string text(static_cast<std::size_t>(base64EncodedSize(n)) + 1, u'#');
            base64EncodeInto(bytes.data(), n, text.data());
            return text;
        };
        EXPECT_EQ(toHex(base64Encode(bytes)), toHex(onScalar([&] { return base64Encode(bytes); }))) << n;
        EXPECT_EQ(wide(), onScalar(wide)) << n; // the last '#' shows a store past the end
    }
}

TEST_P(Base64PathTest, ReadsLenientlyAsTheScalarCode)
{
    std::mt19937 random(2);
    for (const std::size_t n : lengths()) {
        const ByteVector text = randomText(random, n);
        std::int32_t size = 0;
        EXPECT_EQ(toHex(base64Decode(text, size)), toHex(onScalar([&] { return base64Decode(text, size); })))
            << n;

        // The same characters as code units; the bytes behind the room stay.
        std::u16string units(text.begin(), text.end());
        for (char16_t& unit : units)
            unit &= 0x7F;
        const auto wide = [&] {
            ByteVector bytes(static_cast<std::size_t>(base64DecodedSize(n)) + 1, 0xEE);
            EXPECT_TRUE(base64DecodeInto(units.data(), n, bytes.data()));
            return bytes;
        };
        EXPECT_EQ(toHex(wide()), toHex(onScalar(wide))) << n;
    }
}

// A code unit of 0x80 or above anywhere in the groups read makes the
// reading refuse the text; behind the last group it is not read.
TEST_P(Base64PathTest, TellsUnitsOutsideAsciiWhereverTheyStand)
{
    std::mt19937 random(3);
    const ByteVector text = base64Encode(randomBytes(random, 75)); // 100 characters
    const std::size_t read = 99 / 4 * 4;
    for (const char16_t foreign : {u'\u0080', u'\u00FF', u'\u0141', u'\u8000', u'\uFFFF'}) {
        for (std::size_t at = 0; at < 99; ++at) {
            std::u16string units(text.begin(), text.begin() + 99);
            units[at] = foreign;
            ByteVector bytes(static_cast<std::size_t>(base64DecodedSize(units.size())));
            EXPECT_EQ(base64DecodeInto(units.data(), units.size(), bytes.data()), at >= read)
                << "unit " << static_cast<unsigned>(foreign) << " at " << at;
        }
    }
}

std::string strictly(const ByteVector& text)
{
    ByteVector bytes;
    const Base64Decoding decoding = base64DecodeStrict(text.data(), text.size(), bytes);
    if (decoding.error != Base64Error::None)
        return "error " + std::to_string(static_cast<int>(decoding.error)) + " at "
            + std::to_string(decoding.position);
    return toHex(bytes);
}

// The same in pieces cut at the given places.
std::string strictlyInPieces(const ByteVector& text, const std::vector<std::size_t>& cuts)
{
    ByteVector bytes(text.size() / 4 * 3 + 3 * (cuts.size() + 2));
    Base64StrictDecoder decoder;
    std::size_t written = 0;
    std::size_t start = 0;
    for (const std::size_t cut : cuts) {
        written += decoder.feed(text.data() + start, cut - start, bytes.data() + written);
        start = cut;
    }
    written += decoder.feed(text.data() + start, text.size() - start, bytes.data() + written);
    std::size_t closing = 0;
    const Base64Decoding decoding = decoder.finish(bytes.data() + written, closing);
    if (decoding.error != Base64Error::None)
        return "error " + std::to_string(static_cast<int>(decoding.error)) + " at "
            + std::to_string(decoding.position);
    bytes.resize(written + closing);
    return toHex(bytes);
}

TEST_P(Base64PathTest, ReadsStrictlyAsTheScalarCode)
{
    std::mt19937 random(4);
    // Texts as written, in lines as OpenSSL and MIME write them, and each with
    // one character changed to one that is not data, at a random place.
    const std::uint8_t others[] = {'=', '-', ' ', '\n', '\r', 0x80, 0xFF, 0x00, '.', '@', '[', '`', '{'};
    for (const std::size_t n : lengths()) {
        const ByteVector one = base64Encode(randomBytes(random, n));
        std::vector<ByteVector> texts = {one};
        for (const std::size_t line : {64, 76}) {
            ByteVector wrapped;
            for (std::size_t i = 0; i < one.size(); ++i) {
                if (i != 0 && i % line == 0)
                    wrapped.push_back('\n');
                wrapped.push_back(one[i]);
            }
            texts.push_back(wrapped);
        }
        for (const std::uint8_t other : others) {
            if (one.empty())
                break;
            ByteVector changed = one;
            changed[random() % changed.size()] = other;
            texts.push_back(changed);
        }
        for (const ByteVector& text : texts) {
            const std::string expected = onScalar([&] { return strictly(text); });
            EXPECT_EQ(strictly(text), expected) << n;
            const std::size_t cut = text.empty() ? 0 : random() % text.size();
            EXPECT_EQ(strictlyInPieces(text, {cut}), expected) << n << " cut at " << cut;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, Base64PathTest,
                         ::testing::Values(Base64Path::Scalar, Base64Path::Ssse3, Base64Path::Avx2),
                         [](const ::testing::TestParamInfo<Base64Path>& info) {
                             return pathName(info.param);
                         });

} // namespace
} // namespace textdes
