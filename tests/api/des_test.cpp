// SPDX-License-Identifier: MIT
//
// The exported class: text encryption against OpenSSL and FIPS 81, the rules
// for key and IV texts, trimming, the empty results.
#include <textdes/des.h>

#include "support/hex.h"
#include "support/known_answer_file.h"
#include "support/openssl_oracle.h"
#include "support/qt_printing.h"
#include "support/qt_text.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using textdes::ByteVector;
using textdes::testing::OpenSslPadding;
using textdes::testing::opensslCipher;
using textdes::testing::setLocalEncoding;

ByteVector bytes(const QByteArray& array)
{
    return ByteVector(array.cbegin(), array.cend());
}

// The Base64 text that OpenSSL's DES-CBC (or Triple-DES, by key length) gives.
QString opensslEncrypt(const ByteVector& key, const ByteVector& iv, const QString& text)
{
    const ByteVector ciphertext
        = opensslCipher(true, true, OpenSslPadding::Pkcs5, key, iv, bytes(text.toUtf8()));
    const ByteVector base64 = textdes::testing::opensslBase64(ciphertext);
    return QString::fromLatin1(reinterpret_cast<const char*>(base64.data()), static_cast<int>(base64.size()));
}

// Key and IV bytes of ASCII texts as the class takes them: zero-extended, and
// for the key the slices that its length selects.
ByteVector keyOf(const QString& key)
{
    ByteVector k = bytes(key.toLatin1());
    const std::size_t used = k.size() >= 24 ? 24 : k.size() >= 16 ? 16 : 8;
    k.resize(used);
    return k;
}

ByteVector ivOf(const QString& iv)
{
    ByteVector v = bytes(iv.toLatin1());
    v.resize(8);
    return v;
}

// Built code unit by code unit: QString::fromUcs4 would drop a leading U+FEFF.
QString characters(std::initializer_list<char32_t> codePoints)
{
    QString text;
    for (const char32_t codePoint : codePoints) {
        if (QChar::requiresSurrogates(codePoint)) {
            text += QChar(QChar::highSurrogate(codePoint));
            text += QChar(QChar::lowSurrogate(codePoint));
        } else {
            text += QChar(static_cast<char16_t>(codePoint));
        }
    }
    return text;
}

class DesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt 6 on Windows keeps the ANSI code page, which ASCII keys do not
        // see; the Windows tests show its bytes.
        if (!setLocalEncoding("UTF-8")) {
            ASSERT_TRUE(QT_VERSION >= QT_VERSION_CHECK(6, 0, 0) && textdes::testing::isWindows);
        }
    }
    void TearDown() override { textdes::testing::resetLocalEncoding(); }

    QString encrypt(const QString& key, const QString& iv, const QString& text)
    {
        return des.DESEncrypt(key, iv, false, text);
    }
    QString decrypt(const QString& key, const QString& iv, const QString& text)
    {
        return des.DESDecrypt(key, iv, false, text);
    }

    DES& des = *DES::getInstance();
    const QString key = QStringLiteral("8bytekey");
    const QString iv = QStringLiteral("initvect");
};

// A table of OpenSSL's ciphertexts for ASCII keys and IVs, which have the same
// bytes in every local encoding: the Qt 5 and the Qt 6 builds both run it.
TEST_F(DesTest, ReproducesTheKnownAnswersOfTexts)
{
    int rows = 0;
    for (const textdes::testing::Record& record : textdes::testing::readRecords(
             TEXTDES_TEST_DATA_DIR "/text_known_answers.txt", {"key", "iv", "plaintext", "base64"})) {
        const QString rowKey = QString::fromStdString(record["key"]);
        const QString rowIv = QString::fromStdString(record["iv"]);
        const ByteVector textBytes = textdes::testing::fromHex(record["plaintext"]);
        const QString text = textdes::testing::decodedUtf8(
            QByteArray(reinterpret_cast<const char*>(textBytes.data()), static_cast<int>(textBytes.size())));
        const QString ciphertext
            = record["base64"].empty() ? QString() : QString::fromStdString(record["base64"]);
        EXPECT_EQ(encrypt(rowKey, rowIv, text), ciphertext) << record.where();
        EXPECT_EQ(decrypt(rowKey, rowIv, ciphertext), text) << record.where();
        ++rows;
    }
    EXPECT_EQ(rows, 10);
}

// FIPS 81's CBC example, with key and IV texts whose Latin-1 bytes are the
// standard's. A whole block of PKCS#5 padding follows the three blocks.
TEST_F(DesTest, ReproducesTheFips81CbcExample)
{
    if (!setLocalEncoding("ISO-8859-1"))
        GTEST_SKIP() << "no Latin-1 local encoding to give the key bytes 80..FF";
    const QString fipsKey = QString::fromLatin1("\x01\x23\x45\x67\x89\xAB\xCD\xEF");
    const QString fipsIv = QString::fromLatin1("\x12\x34\x56\x78\x90\xAB\xCD\xEF");
    const QString result = encrypt(fipsKey, fipsIv, QStringLiteral("Now is the time for all "));
    const QByteArray ciphertext = QByteArray::fromBase64(result.toLatin1());
    EXPECT_EQ(ciphertext.size(), 32);
    EXPECT_EQ(ciphertext.left(24).toHex().toStdString(), "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");
    EXPECT_EQ(result,
              opensslEncrypt(keyOf(fipsKey), ivOf(fipsIv), QStringLiteral("Now is the time for all ")));
}

// Random texts of any characters, with ASCII keys of every length from 0 to 30
// and IVs of 0 to 12 characters: the ciphertext is OpenSSL's and every text,
// whatever it ends in, decrypts back whole.
TEST_F(DesTest, MatchesOpenSslAndRoundTripsRandomTexts)
{
    std::mt19937 random(81);
    const auto randomAscii = [&random](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar(static_cast<char16_t>(0x20 + random() % 95));
        return text;
    };
    const auto randomText = [&random](int length) {
        std::u32string codePoints;
        for (int i = 0; i < length; ++i) {
            switch (random() % 4) {
            case 0:
                codePoints += static_cast<char32_t>(random() % 0x80);
                break; // ASCII, controls included
            case 1:
                codePoints += static_cast<char32_t>(0xA0 + random() % 0x700);
                break;
            case 2:
                codePoints += static_cast<char32_t>(0xE000 + random() % 0x1000);
                break;
            default:
                codePoints += static_cast<char32_t>(0x10000 + random() % 0xF0000);
                break;
            }
        }
        return QString::fromUcs4(codePoints.data(), static_cast<int>(codePoints.size()));
    };

    for (int round = 0; round < 310; ++round) {
        const QString k = randomAscii(round % 31);
        const QString v = randomAscii(static_cast<int>(random() % 13));
        const QString text = randomText(1 + static_cast<int>(random() % 40));
        SCOPED_TRACE(("key \"" + k + "\", iv \"" + v + "\", text " + text.toUtf8().toHex()).toStdString());

        const QString ciphertext = encrypt(k, v, text);
        ASSERT_EQ(ciphertext, opensslEncrypt(keyOf(k), ivOf(v), text));
        ASSERT_EQ(decrypt(k, v, ciphertext), text);
    }
}

TEST_F(DesTest, CiphertextLengthFollowsTheBlockCount)
{
    const struct {
        int utf8Bytes;
        int length;
        int pads;
    } cases[] = {{1, 12, 1}, {7, 12, 1}, {8, 24, 2}, {15, 24, 2}, {16, 32, 0}, {23, 32, 0}};
    for (const auto& c : cases) {
        const QString result = encrypt(key, iv, QString(c.utf8Bytes, QLatin1Char('x')));
        EXPECT_EQ(result.size(), c.length) << c.utf8Bytes;
        EXPECT_EQ(result.count(QLatin1Char('=')), c.pads) << c.utf8Bytes;
        EXPECT_TRUE(result.endsWith(QString(c.pads, QLatin1Char('=')))) << c.utf8Bytes;
    }
    // Length counts UTF-8 bytes: four two-byte characters fill a block.
    EXPECT_EQ(encrypt(key, iv, characters({U'é', U'é', U'é', U'é'})).size(), 24);
}

TEST_F(DesTest, EmptyTextsGiveTheEmptyString)
{
    EXPECT_TRUE(encrypt(key, iv, QString()).isEmpty());
    EXPECT_TRUE(encrypt(key, iv, QStringLiteral("")).isEmpty());
    for (const char* text : {"", " ", " \t\r\n "})
        EXPECT_TRUE(decrypt(key, iv, QString::fromLatin1(text)).isEmpty()) << text;
}

TEST_F(DesTest, FlagAndObjectMakeNoDifference)
{
    const QString text = QStringLiteral("the same for every object");
    const QString expected = encrypt(key, iv, text);
    DES made;
    DES copy(made);
    DES assigned;
    assigned = copy;
    for (DES* object : {&des, &made, &copy, &assigned}) {
        for (bool flag : {false, true}) {
            EXPECT_EQ(object->DESEncrypt(key, iv, flag, text), expected);
            EXPECT_EQ(object->DESDecrypt(key, iv, flag, expected), text);
        }
    }
}

TEST_F(DesTest, EncryptKeepsWhiteSpaceAndDecryptTrimsOnlyItsEnds)
{
    const QString text = QStringLiteral(" padded text\n");
    const QString ciphertext = encrypt(key, iv, text);
    EXPECT_NE(ciphertext, encrypt(key, iv, text.trimmed()));
    EXPECT_EQ(decrypt(key, iv, QStringLiteral("\r\n  ") + ciphertext + QStringLiteral("\t\n")), text);

    QString broken = ciphertext;
    broken.insert(8, QLatin1Char(' '));
    EXPECT_NE(decrypt(key, iv, broken), text);
}

// The text's bytes are what QString::toUtf8 gives, also where the UTF-16 is
// broken: an unpaired surrogate is one "?", and what follows it is read on
// its own.
TEST_F(DesTest, UnpairedSurrogatesEncryptAsQtWritesThem)
{
    const QString texts[] = {
        characters({U'a', 0xD83D}),                 // a high surrogate at the end
        characters({0xD83D, U'a', U'b'}),           // one followed by no low surrogate
        characters({0xDE00, U'x'}),                 // a low surrogate on its own
        characters({0xD83D, 0xD83D, 0xDE00, U'z'}), // two highs, then a low
        characters({U'é', U'€', U'😀', 0xDFFF, 0xD800}),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        EXPECT_EQ(encrypt(key, iv, text), opensslEncrypt(keyOf(key), ivOf(iv), text));
    }
}

// Lone surrogates in keys, IVs and texts give the Qt 5 build's bytes in the
// Qt 6 build too: the ciphertexts below were made once with Qt 5 and agree
// with `openssl enc` on the key bytes shown. In a UTF-8 local form a lone
// surrogate is "?", but the text's last unit writes nothing (Qt 6's
// toLocal8Bit would write U+FFFD); in a plaintext it is always "?".
TEST_F(DesTest, LoneSurrogatesGiveQt5sBytesInBothBuilds)
{
    const QString ascii = QStringLiteral("hello");
    const struct {
        const char* encoding;
        QString key;
        QString iv;
        QString text;
        const char* keyBytes; // what the key gives, for the reader
        const char* base64;
        QString back; // what the ciphertext decrypts to
    } cases[] = {
        {"UTF-8", characters({U'k', U'e', U'y', 0xD800, U'5', U'6', U'7', U'8'}), iv, ascii,
         "6b65793f35363738", "LBkx/EaFJ98=", ascii},
        {"UTF-8", characters({0xDC00, U'a', U'b', U'c', U'd', U'e', U'f', U'g'}), iv, ascii,
         "3f61626364656667", "hKm+A54b/Gk=", ascii},
        {"UTF-8", characters({U'a', U'b', U'c', U'd', U'e', U'f', U'g', 0xD800}), iv, ascii,
         "6162636465666700", "/4mHdAEb4mo=", ascii},
        {"UTF-8", characters({U'k', U'😀', 0xD83D, U'x', U'y', U'z', U'w'}), iv, ascii, "6bf09f98803f7879",
         "H26GpUfUOD8=", ascii},
        {"UTF-8", key, characters({U'i', U'n', U'i', U't', 0xD800, U'e', U'c', U't'}), ascii, "(ASCII)",
         "tRMpAe1IBOk=", ascii},
        {"UTF-8", QStringLiteral("0123456789abcde") + characters({0xDFFF}), iv, ascii,
         "30313233343536373839616263646500", "zBip2fEAa18=", ascii},
        {"UTF-8", characters({U'k', U'e', U'y', 0xD800}) + QString(30, QLatin1Char('x')), iv, ascii,
         "6b65793f7878787878787878787878787878787878787878", "zzZ0V9nkJ8Q=", ascii},
        {"UTF-8", key, iv, characters({U'a', 0xD800, U'b', 0xDC00}), "(ASCII)",
         "m1dC5E4tIVA=", QStringLiteral("a?b?")},
        {"UTF-8", key, iv, characters({0xD83D, 0xD83D, 0xDE00, U'z'}), "(ASCII)",
         "uVzoNRe/eJU=", QStringLiteral("?") + characters({U'😀', U'z'})},
        {"UTF-8", characters({U'k', U'e', U'y', 0xD800, U'5', U'6', U'7', U'8'}), iv,
         characters({U'é', U'x', 0xDBFF}), "6b65793f35363738",
         "cCA4oeHZ0TM=", characters({U'é', U'x', U'?'})},
        {"UTF-8", characters({U'é', 0xD800, U'a', U'b', U'c', U'd', U'e', U'f'}), iv, ascii,
         "c3a93f6162636465", "i5ZXgrJgNUs=", ascii},
        // Qt 5 alone: Qt 6 has no local encoding but UTF-8 on Unix.
        {"ISO-8859-1", characters({U'k', U'e', U'y', 0xD800, U'5', U'6', U'7', U'8'}), iv, ascii,
         "6b65793f35363738", "LBkx/EaFJ98=", ascii},
        {"ISO-8859-1", characters({U'é', 0xD800, U'a', U'b', U'c', U'd', U'e', U'f'}), iv, ascii,
         "e93f616263646566", "cX5c282ZAh8=", ascii},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.keyBytes + " " + c.base64);
        if (!setLocalEncoding(c.encoding))
            continue;
        const QString ciphertext = encrypt(c.key, c.iv, c.text);
        EXPECT_EQ(ciphertext, QLatin1String(c.base64));
        EXPECT_EQ(decrypt(c.key, c.iv, QLatin1String(c.base64)), c.back);
    }
}

// A character outside ASCII in a ciphertext counts as its UTF-8 bytes, each
// one foreign character: "é" stands where "AA" would.
TEST_F(DesTest, DecryptReadsForeignCharactersAsTheirUtf8Bytes)
{
    const QString ciphertext = encrypt(key, iv, QStringLiteral("sixteen bytes ok and more"));
    QString withForeign = ciphertext;
    withForeign.replace(5, 1, characters({U'é'}));
    QString withZeros = ciphertext;
    withZeros.replace(5, 1, QStringLiteral("AA"));
    EXPECT_EQ(decrypt(key, iv, withForeign), decrypt(key, iv, withZeros));
}

// The decoder reads "=" and any other foreign character as zero bits.
TEST_F(DesTest, DecryptReadsForeignCharactersAsZeroBits)
{
    const QString text = QStringLiteral("abc");
    QString ciphertext = encrypt(key, iv, text);
    ASSERT_TRUE(ciphertext.endsWith(QLatin1Char('=')));
    ciphertext.back() = QLatin1Char('*');
    EXPECT_EQ(decrypt(key, iv, ciphertext), text);
}

TEST_F(DesTest, OnlyTheFirstEightBytesOfShortKeysAndIvsCount)
{
    const QString text = QStringLiteral("ninth character");
    const QString expected = encrypt(key, iv, text);
    for (const char* suffix : {"9", "9abcde", "9abcdef"}) { // up to 15 characters: single DES
        EXPECT_EQ(encrypt(key + QLatin1String(suffix), iv, text), expected) << suffix;
        EXPECT_EQ(decrypt(key + QLatin1String(suffix), iv, expected), text) << suffix;
    }
    EXPECT_EQ(encrypt(key, iv + QLatin1Char('9'), text), expected);
    EXPECT_EQ(encrypt(key, iv + QLatin1String("9abcdefgh"), text), expected);
}

// Short keys and IVs are extended with zero bytes, and decrypt with the key
// and IV they were encrypted with.
TEST_F(DesTest, ShortKeysAndIvsAreZeroExtendedBothWays)
{
    const QString text = QStringLiteral("short key");
    for (int length = 0; length < 8; ++length) {
        const QString shortText = key.left(length);
        const QString extended = shortText + QString(8 - length, QChar(0));
        const QString ciphertext = encrypt(shortText, shortText, text);
        EXPECT_EQ(ciphertext, encrypt(extended, extended, text)) << length;
        EXPECT_EQ(decrypt(shortText, shortText, ciphertext), text) << length;
    }
}

TEST_F(DesTest, TextsEndingInSmallCharactersComeBackWhole)
{
    for (const QString& text : {characters({U'a', U'b', U'c', 0x01}), characters({0x00}),
                                characters({U'x', 0x08, 0x08}), characters({1, 2, 3, 4, 5, 6, 7, 8}),
                                characters({U'é', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})}) {
        EXPECT_EQ(decrypt(key, iv, encrypt(key, iv, text)), text) << text.toUtf8().toHex().constData();
    }
}

// A leading U+FEFF is a character of the text, not a byte-order mark to drop.
TEST_F(DesTest, TextsStartingWithU_FEFFComeBackWhole)
{
    EXPECT_EQ(decrypt(key, iv, QStringLiteral("1YNfo0fkqZo=")),
              characters({0xFEFF, U'h', U'i'})); // openssl's
    for (const QString& text : {characters({0xFEFF}), characters({0xFEFF, 0xFEFF, U'x'}),
                                characters({0xFEFF, 0xFEFF, 0xFEFF, 0xFEFF, 0xFEFF, 0xFEFF, 0xFEFF})}) {
        EXPECT_EQ(decrypt(key, iv, encrypt(key, iv, text)), text) << text.size();
    }
}

TEST_F(DesTest, WrongKeyOrIvGivesOtherText)
{
    const QString text = QStringLiteral("first 8 bytes, then the rest");
    const QString ciphertext = encrypt(key, iv, text);
    const QString wrongKey = decrypt(QStringLiteral("8bytekez"), iv, ciphertext);
    EXPECT_NE(wrongKey, text);
    EXPECT_FALSE(wrongKey.contains(QStringLiteral("the rest")));

    const QString wrongIv = decrypt(key, QStringLiteral("initvecu"), ciphertext);
    EXPECT_NE(wrongIv, text);
    EXPECT_TRUE(wrongIv.endsWith(text.mid(8))) << wrongIv.toStdString();
}

// A local 8-bit encoding that writes nothing for characters outside ASCII, so
// a text can convert to fewer bytes than it has UTF-16 code units. Qt 6 has
// no codecs to add, and its local 8-bit form is UTF-8.
constexpr char asciiOnlyName[] = "x-textdes-test-ascii-only";

// And one that writes every ASCII character as the next one, so that ASCII
// keys give other bytes than their code units.
constexpr char shiftedName[] = "x-textdes-test-shifted";

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
class ShiftedCodec : public QTextCodec {
public:
    QByteArray name() const override { return shiftedName; }
    int mibEnum() const override { return 4243; }

protected:
    QString convertToUnicode(const char* in, int length, ConverterState*) const override
    {
        return QString::fromLatin1(in, length);
    }
    QByteArray convertFromUnicode(const QChar* in, int length, ConverterState*) const override
    {
        QByteArray out;
        for (int i = 0; i < length; ++i)
            out += static_cast<char>(in[i].unicode() + 1);
        return out;
    }
};

class AsciiOnlyCodec : public QTextCodec {
public:
    QByteArray name() const override { return asciiOnlyName; }
    int mibEnum() const override { return 4242; }

protected:
    QString convertToUnicode(const char* in, int length, ConverterState*) const override
    {
        return QString::fromLatin1(in, length);
    }
    QByteArray convertFromUnicode(const QChar* in, int length, ConverterState*) const override
    {
        QByteArray out;
        for (int i = 0; i < length; ++i) {
            if (in[i].unicode() < 0x80)
                out += static_cast<char>(in[i].unicode());
        }
        return out;
    }
};
#endif

// The key's bytes are its local 8-bit form, as many as it has UTF-16 code
// units, and only the bytes that the conversion gave; ASCII keys, taken as
// they stand where the encoding writes ASCII as itself, and keys past the 32
// code units held on the stack, under every encoding the tests can set.
TEST_F(DesTest, KeyBytesComeFromTheLocalEightBitForm)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    static const QTextCodec* const asciiOnly = new AsciiOnlyCodec; // Qt owns registered codecs
    ASSERT_NE(asciiOnly, nullptr);
    static const QTextCodec* const shifted = new ShiftedCodec;
    ASSERT_NE(shifted, nullptr);
#endif
    const QString longKey = QString(40, QChar(0xE9)); // é
    const struct {
        const char* encoding;
        QString key;
        const char* bytes; // hexadecimal, the bytes the key gives
    } cases[] = {
        {"UTF-8", characters({U'é', U'é', U'é', U'é', U'é', U'é', U'é', U'é'}), "C3A9C3A9C3A9C3A9"},
        {"ISO-8859-1", characters({U'é', U'é', U'é', U'é', U'é', U'é', U'é', U'é'}), "E9E9E9E9E9E9E9E9"},
        {"ISO-8859-15", characters({U'€', U'a', U'b', U'c', U'd', U'e', U'f', U'g'}), "A461626364656667"},
        {asciiOnlyName, characters({U'a', U'b', U'c', U'd', U'é', U'f', U'g', U'h'}), "6162636466676800"},
        {shiftedName, characters({U'a', U'b', U'c', U'd', U'é', U'f', U'g', U'h'}), "62636465EA676869"},
        {"UTF-8", QStringLiteral("asciikey"), "61736369696B6579"},
        {"ISO-8859-1", QStringLiteral("asciikey"), "61736369696B6579"},
        {"ISO-8859-15", QStringLiteral("asciikey"), "61736369696B6579"},
        {asciiOnlyName, QStringLiteral("asciikey"), "61736369696B6579"},
        {shiftedName, QStringLiteral("asciikey"), "6274646A6A6C667A"},
        {"UTF-8", longKey, "C3A9C3A9C3A9C3A9C3A9C3A9C3A9C3A9C3A9C3A9C3A9C3A9"},
        {"ISO-8859-1", longKey, "E9E9E9E9E9E9E9E9E9E9E9E9E9E9E9E9E9E9E9E9E9E9E9E9"},
    };
    const QString text = QStringLiteral("local bytes");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        if (!setLocalEncoding(c.encoding))
            continue; // Qt 6: UTF-8 only

        // The ASCII IV comes from the same encoding.
        ByteVector ivBytes = ivOf(iv);
        if (c.encoding == shiftedName) {
            for (std::uint8_t& byte : ivBytes)
                ++byte;
        }
        const QString ciphertext = encrypt(c.key, iv, text);
        EXPECT_EQ(ciphertext, opensslEncrypt(textdes::testing::fromHex(c.bytes), ivBytes, text));
        EXPECT_EQ(decrypt(c.key, iv, ciphertext), text);
    }
}

} // namespace
