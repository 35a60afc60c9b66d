// SPDX-License-Identifier: MIT
//
// The engine's own rules: padding, key slices, chaining, the exact padding
// removal and the refusals. Ciphertexts themselves are checked against
// published vectors and OpenSSL elsewhere; these tests need neither.
#include "core/cipher/engine.h"
#include "core/cipher/padding.h"
#include "support/hex.h"
#include "support/named_row.h"
#include "support/table_test.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace textdes {
namespace {

using testing::bytesOf;
using testing::fromHex;
using testing::toHex;

// key8 and iv8 are the default key and IV of encrypt() and decrypt() below, so changing either
// changes the ciphertext behind nearly every test. Both are built while the program starts, in the
// order they are defined.
const ByteVector key8 = fromHex("0123456789ABCDEF");
const ByteVector iv8 = fromHex("1234567890ABCDEF");

// Bytes count up from `first` and wrap at 256: sequence(3) is 41 42 43. From the default 0x41 the
// first byte in 0x00..0x08 comes at index 191, so the short inputs here never end in something the
// lenient padding removal would strip.
ByteVector sequence(std::size_t length, std::uint8_t first = 0x41)
{
    ByteVector bytes;
    for (std::size_t i = 0; i < length; ++i)
        bytes.push_back(static_cast<std::uint8_t>(first + i));
    return bytes;
}

// Goes through the lenient entry, desCipher. The check is EXPECT, since ASSERT cannot be used in a
// function that returns a value; after a refusal the test is marked failed and the caller gets the
// still empty output.
ByteVector run(CipherDirection direction, ChainMode mode, PaddingScheme scheme, const ByteVector& iv,
               const ByteVector& input, const ByteVector& key)
{
    ByteVector output;
    EXPECT_TRUE(desCipher(direction, mode, scheme, iv, input, output, key));
    return output;
}

// The parameters stand in the order the tests vary them, so a test that changes the IV must spell
// out scheme, mode and key as well.
ByteVector encrypt(const ByteVector& input, PaddingScheme scheme = PaddingScheme::PKCS5Padding,
                   ChainMode mode = ChainMode::CBC, const ByteVector& key = key8, const ByteVector& iv = iv8)
{
    return run(CipherDirection::Encrypt, mode, scheme, iv, input, key);
}

// Under the default scheme padding comes off by the lenient rule. Pass ZeroPadding to see the
// deciphered bytes with nothing removed.
ByteVector decrypt(const ByteVector& input, PaddingScheme scheme = PaddingScheme::PKCS5Padding,
                   ChainMode mode = ChainMode::CBC, const ByteVector& key = key8, const ByteVector& iv = iv8)
{
    return run(CipherDirection::Decrypt, mode, scheme, iv, input, key);
}

// Copies the 8 bytes from 8 * index on, unchecked: the caller must know that bytes holds at least
// index + 1 whole blocks.
ByteVector block(const ByteVector& bytes, std::size_t index)
{
    return ByteVector(bytes.begin() + 8 * index, bytes.begin() + 8 * (index + 1));
}

// --- Padding ---------------------------------------------------------------

struct PaddingCase {
    PaddingScheme scheme;
    std::size_t length;
    // In hex, two digits a byte, so pad.size() / 2 is the number of bytes added.
    std::string pad;

    // GoogleTest finds this friend by argument-dependent lookup and prints a failing row with it;
    // without it the struct would be shown as raw bytes.
    friend void PrintTo(const PaddingCase& c, std::ostream* out)
    {
        *out << "scheme " << static_cast<int>(c.scheme) << ", " << c.length << " bytes";
    }
};

class PaddingTest : public ::testing::TestWithParam<PaddingCase> {};

// Deciphering with ZeroPadding removes nothing, so it shows the padding written.
TEST_P(PaddingTest, WritesOneToEightBytesBehindTheInput)
{
    const PaddingCase& c = GetParam();
    const ByteVector input = sequence(c.length);
    const ByteVector ciphertext = encrypt(input, c.scheme, ChainMode::ECB);
    ASSERT_EQ(ciphertext.size() % 8, 0u);
    // The padded length is exact: 13 bytes with the pad 030303 make 16, and 16 bytes with a full
    // pad block make 24.
    ASSERT_EQ(ciphertext.size(), c.length + c.pad.size() / 2);

    const ByteVector padded = decrypt(ciphertext, PaddingScheme::ZeroPadding, ChainMode::ECB);
    EXPECT_EQ(toHex(padded), toHex(input) + c.pad);
}

// The pad fills up to the next multiple of 8, and an input that already ends on one gets a whole
// block more, under ZeroPadding too. PKCS#5 repeats the count of bytes added: 13 % 8 is 5, so
// three bytes of 03. BitPadding writes 80 and then zeros: 12 bytes get 80 00 00 00.
const PaddingCase paddingCases[] = {
    {PaddingScheme::PKCS5Padding, 1, "07070707070707"},
    {PaddingScheme::PKCS5Padding, 7, "01"},
    {PaddingScheme::PKCS5Padding, 8, "0808080808080808"},
    {PaddingScheme::PKCS5Padding, 13, "030303"},
    {PaddingScheme::PKCS5Padding, 16, "0808080808080808"},
    {PaddingScheme::ZeroPadding, 1, "00000000000000"},
    {PaddingScheme::ZeroPadding, 8, "0000000000000000"},
    {PaddingScheme::ZeroPadding, 15, "00"},
    {PaddingScheme::BitPadding, 7, "80"},
    {PaddingScheme::BitPadding, 8, "8000000000000000"},
    {PaddingScheme::BitPadding, 12, "80000000"},
    {PaddingScheme::BitPadding, 23, "80"},
};

// No name generator is passed, so GoogleTest numbers these cases by their index; inserting a row
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Schemes, PaddingTest, ::testing::ValuesIn(paddingCases));

// The engine's size rule at its edges, where 32-bit lengths would wrap.
TEST(PaddingTest, LengthsAtTheLimitDoNotWrapAround)
{
    // 0xFFFFFFF7 is the largest length whose padded size still fits 32 bits: it lacks one byte to
    // a block and becomes 0xFFFFFFF8. One byte more ends on a block, would need 8 more, and
    // reaches 2^32, which is 0 in 32 bits.
    constexpr std::size_t limit = 0xFFFF'FFFFu - 8; // 2^32 - 9
    // These two constants hide the helper functions of the same names inside this test.
    const auto encrypt = CipherDirection::Encrypt;
    const auto decrypt = CipherDirection::Decrypt;
    const auto pkcs5 = PaddingScheme::PKCS5Padding;
    EXPECT_EQ(paddedLength(encrypt, pkcs5, limit), 0xFFFF'FFF8u);
    // limit - 7 is 0xFFFFFFF0, a whole number of blocks, so a full block of 8 is added and the
    // result is again 0xFFFFFFF8.
    EXPECT_EQ(paddedLength(encrypt, PaddingScheme::BitPadding, limit - 7), 0xFFFF'FFF8u);
    // A length to decrypt comes back unchanged, though 0xFFFFFFF7 is no multiple of 8; under
    // NoPadding such a length is refused, as the last check shows.
    EXPECT_EQ(paddedLength(decrypt, pkcs5, limit), limit);
    // Cut to 32 bits, 0x100000008 would pass for a harmless 8, and adding a pad to the largest
    // size_t would wrap size_t itself. The braces reject narrowing, so these lines compile only
    // where size_t is wider than 32 bits.
    for (const std::size_t refused : {limit + 1, std::size_t{0xFFFF'FFFFu}, std::size_t{0x1'0000'0000u},
                                      std::size_t{0x1'0000'0008u}, std::numeric_limits<std::size_t>::max()}) {
        EXPECT_EQ(paddedLength(encrypt, pkcs5, refused), std::nullopt) << refused;
        EXPECT_EQ(paddedLength(decrypt, pkcs5, refused), std::nullopt) << refused;
    }
    // Zero bytes are refused here, whereas desCipherStrict encrypts an empty input to one block of
    // padding.
    EXPECT_EQ(paddedLength(encrypt, pkcs5, 0), std::nullopt);
    EXPECT_EQ(paddedLength(encrypt, static_cast<PaddingScheme>(6), 8), std::nullopt);
    EXPECT_EQ(paddedLength(encrypt, PaddingScheme::NoPadding, 16), 16u);
    EXPECT_EQ(paddedLength(decrypt, PaddingScheme::NoPadding, 12), std::nullopt);
}

TEST(PaddingRemovalTest, ZeroAndBitPaddingAreKeptWhenDecrypting)
{
    for (PaddingScheme scheme : {PaddingScheme::ZeroPadding, PaddingScheme::BitPadding}) {
        // Five bytes are padded to eight, and all eight must come back: the lenient entry leaves
        // these two schemes' padding to its caller.
        const ByteVector ciphertext = encrypt(sequence(5), scheme);
        EXPECT_EQ(decrypt(ciphertext, scheme).size(), ciphertext.size());
    }
}

struct RemovalCase : textdes::testing::NamedRow<RemovalCase> {
    std::string deciphered; // the whole blocks the cipher gives back
    std::string plain;      // what remains once the padding is removed
};

class PkcsRemovalTest : public ::testing::TestWithParam<RemovalCase> {};

// Well-formed padding comes off exactly, so a plaintext ending in bytes
// 0x00..0x08 keeps them; anything else loses every trailing byte 0x00..0x08.
TEST_P(PkcsRemovalTest, RemovesExactlyTheWellFormedPadding)
{
    const RemovalCase& c = GetParam();
    // c.deciphered must be whole blocks. ZeroPadding then adds exactly one block of zeros, which
    // can be cut off again because a CBC block depends on the blocks before it and not on those
    // after. Decrypting the rest gives exactly c.deciphered, well-formed padding or not.
    const ByteVector ciphertext = encrypt(fromHex(c.deciphered), PaddingScheme::ZeroPadding);
    ByteVector trimmed(ciphertext.begin(), ciphertext.end() - 8); // drop the zero block again
    EXPECT_EQ(toHex(decrypt(trimmed)), c.plain);
}

// In 6162630101030303 the last byte asks for three bytes of 03 and finds them, so the 01 01 before
// them stay. In 6162636465020303 the third byte from the end is 02, so the padding is malformed
// and the lenient rule strips 03, 03 and 02. A last byte of 09 is neither a possible count nor
// small enough to strip, so that block stays whole.
const RemovalCase removalCases[] = {
    {"Pkcs5OfText", "6162630505050505", "616263"},
    {"PlainEndsInPadValue", "6162630101030303", "6162630101"},
    {"PlainEndsInZero", "6162630004040404", "61626300"},
    {"WholePadBlock", "01020304050607080808080808080808", "0102030405060708"},
    {"MalformedFallsBackToLenientRule", "6162636465020303", "6162636465"},
    {"ZeroPaddedByPeer", "6162636465666700", "61626364656667"},
    {"PadLongerThanBlockIsMalformed", "0909090909090909", "0909090909090909"},
    {"OnlySmallBytes", "0001020304050607", ""},
};

// The last argument makes each test's name; GoogleTest requires the names to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Endings, PkcsRemovalTest, ::testing::ValuesIn(removalCases), testing::caseName);

TEST(PaddingRemovalTest, PlaintextsEndingInSmallBytesComeBackWhole)
{
    // The hard cases run into their own padding: 07 gets seven more bytes of 07, and eight bytes
    // of 08 get eight more. Exact removal takes seven and eight bytes off and leaves the
    // plaintext, where stripping every small byte would leave nothing.
    for (const char* plain : {"00", "08", "616263000102", "0808080808080808", "07"}) {
        for (std::size_t keyLength : {8u, 16u, 24u}) {
            // Counting from 1 makes the 8-byte slices of the longer keys differ even without their
            // parity bits, so 16 and 24 bytes do not collapse to single DES.
            const ByteVector key = sequence(keyLength, 1);
            for (ChainMode mode : {ChainMode::ECB, ChainMode::CBC}) {
                const ByteVector ciphertext = encrypt(fromHex(plain), PaddingScheme::PKCS5Padding, mode, key);
                EXPECT_EQ(toHex(decrypt(ciphertext, PaddingScheme::PKCS5Padding, mode, key)), plain);
            }
        }
    }
}

// The Base64 decoder hands over the ciphertext followed by one to three zero
// bytes; they are not deciphered and go with the padding.
TEST(PaddingRemovalTest, BytesBehindTheLastBlockAreDroppedFirst)
{
    ByteVector input = encrypt(fromHex("61626301"));
    // The input is now 10 bytes. Under PKCS5Padding the two zeros must go before the padding is
    // judged, or the last byte would be 00 and the padding malformed. Under ZeroPadding the output
    // keeps the full 10 bytes.
    input.insert(input.end(), {0x00, 0x00});
    EXPECT_EQ(toHex(decrypt(input)), "61626301");
    EXPECT_EQ(decrypt(input, PaddingScheme::ZeroPadding).size(), 10u);
}

TEST(PaddingRemovalTest, InputWithoutAWholeBlockDecryptsToNothing)
{
    // Too short an input is no refusal here, as decrypt() expects success. PKCS5Padding leaves
    // nothing, while ZeroPadding gives as many zero bytes as came in, not the input bytes
    // themselves. The strict entry refuses such input.
    for (std::size_t length = 1; length < 8; ++length) {
        EXPECT_TRUE(decrypt(sequence(length)).empty());
        EXPECT_EQ(decrypt(sequence(length), PaddingScheme::ZeroPadding), ByteVector(length));
    }
}

// --- Keys ------------------------------------------------------------------

TEST(KeyTest, EqualSlicesFallBackToSingleDes)
{
    // Triple DES encrypts, decrypts and encrypts again, so with equal slices the first two steps
    // cancel and one encryption remains.
    const ByteVector plain = sequence(17);
    const ByteVector single = encrypt(plain);
    EXPECT_EQ(encrypt(plain, PaddingScheme::PKCS5Padding, ChainMode::CBC, testing::repeated(key8, 2)),
              single);
    EXPECT_EQ(encrypt(plain, PaddingScheme::PKCS5Padding, ChainMode::CBC, testing::repeated(key8, 3)),
              single);
}

TEST(KeyTest, ParityBitsAreIgnored)
{
    ByteVector flipped = key8;
    // The lowest bit of each DES key byte is its parity bit and takes no part in the cipher.
    for (std::uint8_t& byte : flipped)
        byte ^= 1;
    EXPECT_EQ(encrypt(sequence(9), PaddingScheme::PKCS5Padding, ChainMode::CBC, flipped),
              encrypt(sequence(9)));
}

// --- Chaining --------------------------------------------------------------

TEST(ChainTest, EcbNeverReadsTheIv)
{
    const ByteVector plain = sequence(16);
    const ByteVector withIv = encrypt(plain, PaddingScheme::PKCS5Padding, ChainMode::ECB);
    // The empty IV must be accepted in ECB; in CBC the same IV is refused, see EmptyIvInCbc.
    EXPECT_EQ(encrypt(plain, PaddingScheme::PKCS5Padding, ChainMode::ECB, key8, ByteVector{}), withIv);
    EXPECT_EQ(decrypt(withIv, PaddingScheme::PKCS5Padding, ChainMode::ECB, key8, ByteVector{}), plain);
}

TEST(ChainTest, EqualBlocksDifferOnlyInCbc)
{
    ByteVector plain = sequence(8);
    // The copy is needed: vector::insert must not be given iterators into the vector it grows.
    const ByteVector half = plain;
    plain.insert(plain.end(), half.begin(), half.end());
    const ByteVector ecb = encrypt(plain, PaddingScheme::PKCS5Padding, ChainMode::ECB);
    const ByteVector cbc = encrypt(plain);
    EXPECT_EQ(block(ecb, 0), block(ecb, 1));
    EXPECT_NE(block(cbc, 0), block(cbc, 1));
}

TEST(ChainTest, IvChangesEveryBlockWhenEncryptingButOnlyTheFirstWhenDecrypting)
{
    ByteVector otherIv = iv8;
    // Flips one bit in the IV's last byte, EF to FF. ZeroPadding is used throughout, so the
    // decryption below returns all 32 bytes and no padding removal can blur the comparison.
    otherIv[7] ^= 0x10;
    const ByteVector plain = sequence(24);
    const ByteVector a = encrypt(plain, PaddingScheme::ZeroPadding);
    const ByteVector b = encrypt(plain, PaddingScheme::ZeroPadding, ChainMode::CBC, key8, otherIv);
    for (std::size_t i = 0; i < a.size() / 8; ++i)
        EXPECT_NE(block(a, i), block(b, i)) << "block " << i;

    const ByteVector c = decrypt(a, PaddingScheme::ZeroPadding, ChainMode::CBC, key8, otherIv);
    ByteVector expected = decrypt(a, PaddingScheme::ZeroPadding);
    // CBC decryption XORs the IV into the first deciphered block, so the flipped bit shows at the
    // same place, 48 becoming 58. Later blocks are XORed with ciphertext, which is unchanged.
    expected[7] ^= 0x10;
    EXPECT_EQ(toHex(c), toHex(expected));
}

TEST(ChainTest, EveryNonzeroModeIsCbc)
{
    const ByteVector plain = sequence(19);
    EXPECT_EQ(encrypt(plain, PaddingScheme::PKCS5Padding, static_cast<ChainMode>(7)), encrypt(plain));
}

// --- Calls -----------------------------------------------------------------

TEST(CallTest, OutputHoldsOnlyTheResult)
{
    // Starts longer than the result and filled with EE: 3 bytes encrypt to 8, so any of the 40 old
    // bytes left behind makes the comparison fail.
    ByteVector output(40, 0xEE);
    ASSERT_TRUE(desCipher(CipherDirection::Encrypt, ChainMode::CBC, PaddingScheme::PKCS5Padding, iv8,
                          sequence(3), output, key8));
    EXPECT_EQ(output, encrypt(sequence(3)));
}

TEST(CallTest, InputMayBeTheOutput)
{
    ByteVector data = sequence(11);
    // Input and output are the same vector, growing from 11 to 16 bytes here and shrinking back
    // below. Clearing or overwriting the output before the input has been read would fail this
    // test.
    ASSERT_TRUE(desCipher(CipherDirection::Encrypt, ChainMode::CBC, PaddingScheme::PKCS5Padding, iv8, data,
                          data, key8));
    ASSERT_TRUE(desCipher(CipherDirection::Decrypt, ChainMode::CBC, PaddingScheme::PKCS5Padding, iv8, data,
                          data, key8));
    EXPECT_EQ(data, sequence(11));
}

// The blocks in place, in pieces that carry the chain, give what one call
// gives: over the bitsliced batches and their ends, one and three keys.
TEST(CallTest, BlocksInPlaceCarryTheChainFromPieceToPiece)
{
    const ByteVector key24 = fromHex("0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123");
    for (const ByteVector& key : {key8, key24}) {
        for (const ChainMode mode : {ChainMode::CBC, ChainMode::ECB}) {
            for (const CipherDirection direction : {CipherDirection::Encrypt, CipherDirection::Decrypt}) {
                const ByteVector input = sequence(8 * 700);
                // When encrypting, ZeroPadding adds a block to the 700, so `whole` has 701; the
                // comparison below takes the first 700 in both directions.
                const ByteVector whole = run(direction, mode, PaddingScheme::ZeroPadding, iv8, input, key);
                // A first piece of 0 blocks must leave the chain as it was, so that the second
                // call still starts from the IV.
                for (const std::size_t firstPiece : {0, 1, 128, 255, 256, 300}) {
                    SCOPED_TRACE(std::to_string(key.size()) + "-byte key, first piece of "
                                 + std::to_string(firstPiece) + " blocks");
                    ByteVector data = input;
                    ByteVector chain = iv8;
                    // The call updates `chain` in place, and the second call must be given that
                    // same buffer: starting again from iv8 would garble the first CBC block of the
                    // second piece.
                    desCipherInPlace(direction, mode, key.data(), key.size(), chain.data(), data.data(),
                                     firstPiece);
                    desCipherInPlace(direction, mode, key.data(), key.size(), chain.data(),
                                     data.data() + 8 * firstPiece, 700 - firstPiece);
                    EXPECT_EQ(toHex(data), toHex(ByteVector(whole.begin(), whole.begin() + 8 * 700)));
                    if (mode == ChainMode::CBC) {
                        // The chain left behind is the last ciphertext block, which is the output
                        // when encrypting but the original input when decrypting, since `data`
                        // then holds plaintext.
                        const ByteVector& ciphertext = direction == CipherDirection::Encrypt ? data : input;
                        EXPECT_EQ(toHex(chain), toHex(ByteVector(ciphertext.end() - 8, ciphertext.end())));
                    }
                }
            }
        }
    }
}

struct RefusalCase : textdes::testing::NamedRow<RefusalCase> {
    PaddingScheme scheme;
    ChainMode mode;
    ByteVector iv;
    ByteVector input;
    ByteVector key;
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, ReturnsFalseAndLeavesTheOutputAlone)
{
    const RefusalCase& c = GetParam();
    for (CipherDirection direction : {CipherDirection::Encrypt, CipherDirection::Decrypt}) {
        ByteVector output = bytesOf("untouched");
        EXPECT_FALSE(desCipher(direction, c.mode, c.scheme, c.iv, c.input, output, c.key));
        EXPECT_EQ(output, bytesOf("untouched"));
    }
}

// Each row breaks one rule and is otherwise valid, so the refusal can be put down to that rule.
// The rows copy key8 and iv8 during startup, so this table must stay below their definitions in
// this file.
const RefusalCase refusalCases[] = {
    {"ShortKey", PaddingScheme::PKCS5Padding, ChainMode::CBC, iv8, sequence(8), sequence(7)},
    {"EmptyKey", PaddingScheme::PKCS5Padding, ChainMode::ECB, iv8, sequence(8), {}},
    {"UnknownScheme", static_cast<PaddingScheme>(3), ChainMode::CBC, iv8, sequence(8), key8},
    {"NegativeScheme", static_cast<PaddingScheme>(-1), ChainMode::CBC, iv8, sequence(8), key8},
    {"EmptyInput", PaddingScheme::PKCS5Padding, ChainMode::CBC, iv8, {}, key8},
    {"ShortIvInCbc", PaddingScheme::PKCS5Padding, ChainMode::CBC, sequence(7), sequence(8), key8},
    {"EmptyIvInCbc", PaddingScheme::ZeroPadding, ChainMode::CBC, {}, sequence(8), key8},
};

INSTANTIATE_TEST_SUITE_P(Calls, RefusalTest, ::testing::ValuesIn(refusalCases), testing::caseName);

// The strict entry: no bytes encrypt to one block and back, a decrypt input
// of no whole blocks is refused, malformed padding is reported with the
// output left alone, and well-formed padding comes off exactly.
TEST(StrictCipherTest, ChecksWhatTheLenientEntryLetsPass)
{
    // Fixes CBC, iv8 and key8, so the calls below differ in direction, scheme and input alone.
    const auto strict
        = [](CipherDirection direction, PaddingScheme scheme, const ByteVector& input, ByteVector& output) {
              return desCipherStrict(direction, ChainMode::CBC, scheme, iv8, input, output, key8);
          };
    ByteVector block;
    ASSERT_EQ(strict(CipherDirection::Encrypt, PaddingScheme::PKCS5Padding, {}, block), CipherResult::Done);
    ByteVector padding;
    // Deciphering with ZeroPadding keeps the pad, showing that the empty plaintext became one full
    // block of 08.
    ASSERT_TRUE(desCipher(CipherDirection::Decrypt, ChainMode::CBC, PaddingScheme::ZeroPadding, iv8, block,
                          padding, key8));
    EXPECT_EQ(toHex(padding), "0808080808080808");
    // Filled beforehand, so that finding it empty proves the call replaced the output rather than
    // never touching it.
    ByteVector empty = bytesOf("untouched");
    EXPECT_EQ(strict(CipherDirection::Decrypt, PaddingScheme::PKCS5Padding, block, empty),
              CipherResult::Done);
    EXPECT_TRUE(empty.empty());

    // The same vector goes through the next three failing calls and is compared once after them,
    // so a write by any of them is caught.
    ByteVector output = bytesOf("untouched");
    EXPECT_EQ(strict(CipherDirection::Decrypt, PaddingScheme::PKCS5Padding, sequence(12), output),
              CipherResult::Refused);
    EXPECT_EQ(strict(CipherDirection::Decrypt, PaddingScheme::PKCS5Padding, {}, output),
              CipherResult::Refused);

    // Zero padding read as PKCS#5: the lenient entry strips the zeros, the strict one refuses.
    ByteVector zeroPadded;
    ASSERT_TRUE(desCipher(CipherDirection::Encrypt, ChainMode::CBC, PaddingScheme::ZeroPadding, iv8,
                          sequence(5), zeroPadded, key8));
    EXPECT_EQ(strict(CipherDirection::Decrypt, PaddingScheme::PKCS5Padding, zeroPadded, output),
              CipherResult::BadPadding);
    EXPECT_EQ(output, bytesOf("untouched"));
    // Here the two entries differ: the strict one takes the three zeros off, while the lenient one
    // would return all 8 bytes.
    EXPECT_EQ(strict(CipherDirection::Decrypt, PaddingScheme::ZeroPadding, zeroPadded, output),
              CipherResult::Done);
    EXPECT_EQ(toHex(output), toHex(sequence(5)));

    // Ten bytes, padded with six of 06. Removal must stop after those six; the lenient fallback
    // would go on and take 02 and 01 as well.
    const ByteVector smallEnd = bytesOf("ends in \x01\x02");
    ByteVector ciphertext;
    ASSERT_EQ(strict(CipherDirection::Encrypt, PaddingScheme::PKCS5Padding, smallEnd, ciphertext),
              CipherResult::Done);
    EXPECT_EQ(strict(CipherDirection::Decrypt, PaddingScheme::PKCS5Padding, ciphertext, output),
              CipherResult::Done);
    EXPECT_EQ(output, smallEnd);
}

} // namespace
} // namespace textdes

namespace textdes {
namespace {

// Strict decryption of blocks whose last one is given in hex: what each
// scheme leaves, or nothing for padding it refuses.
struct StrictRemovalCase : textdes::testing::NamedRow<StrictRemovalCase> {
    PaddingScheme scheme;
    std::string lastBlock;
    // nullopt means the padding must be refused as BadPadding with the output left alone.
    std::optional<std::string> kept; // hex of what remains of the last block
};

class StrictRemovalTest : public ::testing::TestWithParam<StrictRemovalCase> {};

TEST_P(StrictRemovalTest, TakesOffTheSchemesPaddingOrRefusesIt)
{
    const StrictRemovalCase& c = GetParam();
    // A fixed block of 41..48 goes first, so the result also shows that removal leaves the block
    // before the last one intact.
    ByteVector plaintext = sequence(8);
    const ByteVector last = fromHex(c.lastBlock);
    plaintext.insert(plaintext.end(), last.begin(), last.end());
    ByteVector ciphertext;
    // NoPadding enciphers the row's block exactly as given, so malformed padding can be produced
    // at will. ECB needs no IV, hence the empty one.
    ASSERT_EQ(desCipherStrict(CipherDirection::Encrypt, ChainMode::ECB, PaddingScheme::NoPadding, {},
                              plaintext, ciphertext, key8),
              CipherResult::Done);
    ASSERT_EQ(ciphertext.size(), 16u);
    ByteVector output = bytesOf("untouched");
    const CipherResult result
        = desCipherStrict(CipherDirection::Decrypt, ChainMode::ECB, c.scheme, {}, ciphertext, output, key8);
    if (!c.kept) {
        EXPECT_EQ(result, CipherResult::BadPadding);
        EXPECT_EQ(output, bytesOf("untouched"));
        return;
    }
    ASSERT_EQ(result, CipherResult::Done);
    EXPECT_EQ(toHex(output), toHex(sequence(8)) + *c.kept);
}

// BitPadding strips zeros from the end and then needs an 80: 8080000000000000 loses the zeros and
// one 80 and keeps the other. ZeroPadding stops at the first nonzero byte from the end, so
// 4100420000000000 keeps its inner 00. NoPadding keeps even a block that would be valid PKCS#5
// padding.
const StrictRemovalCase strictRemovalCases[] = {
    {"BitOneByte", PaddingScheme::BitPadding, "4142434445464780", "41424344454647"},
    {"BitWholeBlock", PaddingScheme::BitPadding, "8000000000000000", ""},
    {"BitKeepsAnEarlier80", PaddingScheme::BitPadding, "8080000000000000", "80"},
    {"BitWithoutThe80", PaddingScheme::BitPadding, "4142434445464700", std::nullopt},
    {"BitAllZero", PaddingScheme::BitPadding, "0000000000000000", std::nullopt},
    {"BitEndingInData", PaddingScheme::BitPadding, "4142434445464748", std::nullopt},
    {"ZeroTakesTrailingZeros", PaddingScheme::ZeroPadding, "4100420000000000", "410042"},
    {"ZeroWholeBlockOnly", PaddingScheme::ZeroPadding, "0000000000000000", ""},
    {"ZeroNoneToTake", PaddingScheme::ZeroPadding, "4142434445464748", "4142434445464748"},
    {"NoneKeepsAll", PaddingScheme::NoPadding, "0808080808080808", "0808080808080808"},
};

INSTANTIATE_TEST_SUITE_P(Schemes, StrictRemovalTest, ::testing::ValuesIn(strictRemovalCases),
                         testing::caseName);

TEST(StrictCipherTest, NoPaddingTakesWholeBlocksOnlyAndTheLenientEntryRefusesIt)
{
    ByteVector output = bytesOf("untouched");
    for (CipherDirection direction : {CipherDirection::Encrypt, CipherDirection::Decrypt}) {
        EXPECT_EQ(desCipherStrict(direction, ChainMode::CBC, PaddingScheme::NoPadding, iv8, sequence(12),
                                  output, key8),
                  CipherResult::Refused);
        EXPECT_EQ(desCipherStrict(direction, ChainMode::CBC, PaddingScheme::NoPadding, iv8, {}, output, key8),
                  CipherResult::Refused);
        // Whole blocks, so the length is no reason to refuse: the lenient entry turns down the
        // scheme itself.
        EXPECT_FALSE(
            desCipher(direction, ChainMode::CBC, PaddingScheme::NoPadding, iv8, sequence(16), output, key8));
    }
    EXPECT_EQ(output, bytesOf("untouched"));
    // Without padding, CBC is zero padding's blocks short of the block it adds.
    ASSERT_EQ(desCipherStrict(CipherDirection::Encrypt, ChainMode::CBC, PaddingScheme::NoPadding, iv8,
                              sequence(16), output, key8),
              CipherResult::Done);
    // ZeroPadding makes 24 bytes of the 16; the first two blocks do not depend on the added third
    // and must equal the unpadded result.
    const ByteVector padded = encrypt(sequence(16), PaddingScheme::ZeroPadding);
    EXPECT_EQ(toHex(output), toHex(ByteVector(padded.begin(), padded.begin() + 16)));
}

} // namespace
} // namespace textdes
