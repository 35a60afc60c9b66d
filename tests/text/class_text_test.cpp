// SPDX-License-Identifier: MIT
//
// The class's text operations in pieces against the same steps on whole
// buffers (the lenient reading, then the engine's desCipher with its PKCS#5
// removal; the engine's padding, then the encoder), on texts whose every
// feature sits at or across a piece's border: the zero byte behind a text's
// bytes, a plaintext byte outside ASCII in a later piece, a malformed end
// whose trailing bytes reach back into earlier pieces, a code unit outside
// ASCII in a later piece.
#include "core/base64/base64.h"
#include "core/cipher/engine.h"
#include "core/text/class_text.h"
#include "support/hex.h"
#include "support/named_row.h"
#include "support/table_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

namespace textdes {
namespace {

using testing::toHex;

constexpr std::size_t piece = classTextPiece;
const ByteVector key = {'8', 'b', 'y', 't', 'e', 'k', 'e', 'y', 'K', '2', '-', 'b', 'y', 't', 'e', 's'};
const ByteVector iv = {'i', 'n', 'i', 't', 'v', 'e', 'c', 't'};

ByteVector randomBytes(std::size_t size, unsigned seed, unsigned bound = 256)
{
    std::mt19937 random(seed);
    ByteVector bytes(size);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random() % bound);
    return bytes;
}

// The Base64 text of blocks enciphered as they are, so a test chooses the
// plaintext's end: padding or none.
std::u16string textOfBlocks(ByteVector blocks)
{
    std::uint8_t chain[8];
    std::copy(iv.begin(), iv.end(), chain);
    desCipherInPlace(CipherDirection::Encrypt, ChainMode::CBC, key.data(), key.size(), chain, blocks.data(),
                     blocks.size() / 8);
    const ByteVector text = base64Encode(blocks);
    return std::u16string(text.begin(), text.end());
}

ByteVector padded(ByteVector bytes)
{
    const std::size_t pad = 8 - bytes.size() % 8;
    bytes.insert(bytes.end(), pad, static_cast<std::uint8_t>(pad));
    return bytes;
}

// Whether the text holds a code unit outside ASCII; if not, the form
// follows from the plaintext, code units where it is ASCII.
enum class Text { Ascii, Foreign };

struct DecipherCase : textdes::testing::NamedRow<DecipherCase> {
    std::function<std::u16string()> text;
    Text units;
};

class DecipherTest : public ::testing::TestWithParam<DecipherCase> {};

TEST_P(DecipherTest, GivesWhatTheWholeBufferGives)
{
    const DecipherCase& c = GetParam();
    const std::u16string text = c.text();
    std::u16string storage(classDecipheredSize(text.size()) + 1, u'#');
    const Deciphered result
        = decipherClassText(key.data(), key.size(), iv.data(), text.data(), text.size(), &storage[0]);
    EXPECT_EQ(storage.back(), u'#'); // nothing written past the room
    if (c.units == Text::Foreign) {
        EXPECT_EQ(result.form, DecipheredForm::ForeignText);
        return;
    }

    ByteVector whole;
    std::int32_t size = 0;
    ByteVector ciphertext = base64Decode(ByteVector(text.begin(), text.end()), size);
    ciphertext.resize((ciphertext.size() + 1) / 8 * 8);
    if (!ciphertext.empty()) {
        ASSERT_TRUE(desCipher(CipherDirection::Decrypt, ChainMode::CBC, PaddingScheme::PKCS5Padding, iv,
                              ciphertext, whole, key));
    }
    const bool ascii = std::all_of(whole.begin(), whole.end(), [](std::uint8_t b) { return b < 0x80; });
    ASSERT_EQ(result.form, ascii ? DecipheredForm::Units : DecipheredForm::Bytes);
    ByteVector ours(result.length);
    for (std::size_t i = 0; i < result.length; ++i)
        ours[i] = ascii ? static_cast<std::uint8_t>(storage[i])
                        : reinterpret_cast<const std::uint8_t*>(storage.data())[i];
    EXPECT_EQ(ours.size(), whole.size());
    EXPECT_EQ(toHex(ours), toHex(whole));
}

std::u16string asciiText(std::size_t size, unsigned seed)
{
    return textOfBlocks(padded(randomBytes(size, seed, 128)));
}

const DecipherCase decipherCases[] = {
    {"Empty", [] { return std::u16string(); }, Text::Ascii},
    {"ShortestBlock", [] { return asciiText(1, 1); }, Text::Ascii},
    {"OnePieceLessABlock", [] { return asciiText(piece - 9, 2); }, Text::Ascii},
    {"OnePieceWithItsPadding", [] { return asciiText(piece - 1, 3); }, Text::Ascii},
    {"PaddingAloneInTheLastPiece", [] { return asciiText(piece, 4); }, Text::Ascii},
    {"ThreePiecesAndSome", [] { return asciiText(3 * piece + 1001, 5); }, Text::Ascii},
    // 20 characters are 15 bytes, deciphered with a zero byte as two blocks;
    // a piece and 20 characters put that byte in a second piece.
    {"ZeroByteBehindTheText", [] { return std::u16string(u"8SoGNgjKSVI8SoGNgjKS"); }, Text::Ascii},
    {"ZeroByteBehindAPiece",
     [] {
         std::u16string text = asciiText(piece - 1, 6);
         return text + text.substr(0, 20);
     },
     Text::Ascii},
    {"CharactersBehindTheLastGroup", [] { return asciiText(100, 7) + u"Zm9"; }, Text::Ascii},
    {"ByteOutsideAsciiInTheFirstPiece",
     [] {
         ByteVector bytes = randomBytes(2 * piece + 77, 8, 128);
         bytes[5] = 0xC3;
         return textOfBlocks(padded(bytes));
     },
     Text::Ascii},
    {"ByteOutsideAsciiInALaterPiece",
     [] {
         ByteVector bytes = randomBytes(2 * piece + 77, 9, 128);
         bytes[piece + 3] = 0xE9;
         return textOfBlocks(padded(bytes));
     },
     Text::Ascii},
    // The check that widens a piece looks at its every byte, the last
    // included: that of a piece before the last, and the last before the
    // padding.
    {"ByteOutsideAsciiEndingALaterPiece",
     [] {
         ByteVector bytes = randomBytes(3 * piece + 77, 16, 128);
         bytes[2 * piece - 1] = 0x80;
         return textOfBlocks(padded(bytes));
     },
     Text::Ascii},
    {"ByteOutsideAsciiLastBeforeThePadding",
     [] {
         ByteVector bytes = randomBytes(piece + 77, 17, 128);
         bytes.back() = 0xC0;
         return textOfBlocks(padded(bytes));
     },
     Text::Ascii},
    {"ByteOutsideAsciiInThePadding",
     [] {
         ByteVector bytes = padded(randomBytes(piece + 5, 10, 128));
         bytes.back() = 0x80; // malformed: nothing comes off
         return textOfBlocks(bytes);
     },
     Text::Ascii},
    // A malformed end loses every trailing byte 0x00..0x08, here from the
    // last piece's first byte back across the border into the one before.
    {"MalformedEndReachingBackAPiece",
     [] {
         ByteVector bytes = randomBytes(piece + 16, 11, 128);
         for (std::size_t i = piece - 30; i < bytes.size(); ++i)
             bytes[i] = static_cast<std::uint8_t>(i % 9);
         bytes.back() = 0; // no PKCS#5 count
         return textOfBlocks(bytes);
     },
     Text::Ascii},
    {"MalformedEndReachingBackAPieceOutsideAscii",
     [] {
         ByteVector bytes = randomBytes(piece + 16, 12, 128);
         bytes[3] = 0xFF;
         for (std::size_t i = piece - 30; i < bytes.size(); ++i)
             bytes[i] = 0;
         return textOfBlocks(bytes);
     },
     Text::Ascii},
    {"RandomTextWithStrayCharacters",
     [] {
         ByteVector bytes = randomBytes(2 * piece + 4001, 13, 128);
         const ByteVector text = base64Encode(bytes);
         std::u16string units(text.begin(), text.end());
         for (std::size_t i = 0; i < units.size(); i += 97)
             units[i] = u"= -!"[i % 4];
         return units;
     },
     Text::Ascii},
    {"UnitOutsideAsciiInALaterPiece",
     [] {
         std::u16string text = asciiText(3 * piece, 14);
         text[2 * piece] = u'\u00E9';
         return text;
     },
     Text::Foreign},
    {"UnitOutsideAsciiBehindTheLastGroup", [] { return asciiText(100, 15) + u"\u00E9"; }, Text::Foreign},
};

INSTANTIATE_TEST_SUITE_P(Texts, DecipherTest, ::testing::ValuesIn(decipherCases), testing::caseName);

// Encryption in pieces against the engine's padding and one encoding, at
// the lengths that put the padding in a piece of its own or share one.
TEST(EncipherTest, GivesWhatTheWholeBufferGives)
{
    for (const std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{8}, piece - 8, piece - 1,
                                   piece, piece + 1, 2 * piece + 13}) {
        const ByteVector bytes = randomBytes(size, static_cast<unsigned>(size), 128);
        const std::u16string units(bytes.begin(), bytes.end());
        ByteVector whole;
        ASSERT_TRUE(desCipher(CipherDirection::Encrypt, ChainMode::CBC, PaddingScheme::PKCS5Padding, iv,
                              bytes, whole, key));
        const ByteVector expected = base64Encode(whole);
        std::u16string text(expected.size() + 1, u'#');
        encipherClassText(key.data(), key.size(), iv.data(), units.data(), units.size(), &text[0]);
        EXPECT_EQ(text, std::u16string(expected.begin(), expected.end()) + u"#") << size;
    }
}

} // namespace
} // namespace textdes
