// SPDX-License-Identifier: MIT
//
// The list functions (encryptTexts and the others) against OpenSSL's
// libcrypto element by element, in every mode, padding and encoding with
// DES and Triple-DES keys, and against the one-text functions for what each
// element's status and errorString say: damaged ciphertexts among good ones,
// lone surrogates, keys that cannot be used, per-element IVs and the
// mistakes made with them, passphrase keys, and lists long enough to go in
// pieces.
#include <textdes/textdes.h>

#include "support/openssl_oracle.h"
#include "support/qt_printing.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using textdes::BytesResult;
using textdes::Encoding;
using textdes::Key;
using textdes::Mode;
using textdes::Options;
using textdes::Padding;
using textdes::PassphraseOptions;
using textdes::Status;
using textdes::TextResult;
using textdes::testing::OpenSslPadding;
using textdes::testing::opensslBase64;
using textdes::testing::opensslBase64Lines;
using textdes::testing::opensslCipher;
using ByteVector = textdes::ByteVector;

// The results come in one array: Qt 5's QList would allocate each result
// on its own, a cost a line of `encrypt --each-line`.
static_assert(
    std::is_same_v<decltype(textdes::encryptByteArrays(std::declval<const Key&>(), QByteArrayList())),
                   QVector<TextResult>>);
// These calls stand inside decltype, so none of them runs and std::declval needs no real key. A
// changed return type stops the build here instead of failing a test.
static_assert(std::is_same_v<decltype(textdes::encryptTexts(std::declval<const Key&>(), QStringList())),
                             QVector<TextResult>>);
static_assert(std::is_same_v<decltype(textdes::decryptTexts(std::declval<const Key&>(), QStringList())),
                             QVector<TextResult>>);
static_assert(
    std::is_same_v<decltype(textdes::decryptByteArrays(std::declval<const Key&>(), QByteArrayList())),
                   QVector<BytesResult>>);
static_assert(
    std::is_same_v<decltype(textdes::decryptToByteArrays(std::declval<const Key&>(), QStringList())),
                   QVector<BytesResult>>);

// The keys nest: key8 is the first 8 bytes of key16, and key16 is the first 16 bytes of key24.
// They give one, two and three DES keys to the same tests.
const QByteArray key8 = QByteArray::fromHex("0123456789abcdef");
const QByteArray key16 = QByteArray::fromHex("0123456789abcdeffedcba9876543210");
const QByteArray key24 = QByteArray::fromHex("0123456789abcdeffedcba987654321089abcdef01234567");
// One DES block long, as CBC needs. Most tests give it to the key itself, so the list functions
// called without IVs start each element from it.
const QByteArray keyIv = QByteArray::fromHex("1122334455667788");

// All random data comes from this one generator with its fixed seed, so a full run repeats
// exactly. What a test draws depends on the draws before it: running one test alone, or adding a
// draw higher up, changes the data of everything after it.
std::mt19937& random()
{
    static std::mt19937 generator(20270101);
    return generator;
}

// Takes one draw a byte and keeps its low 8 bits, so zero bytes and bytes above 0x7F occur at any
// place, the end included. A size of 0 gives an empty array.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random()());
    return bytes;
}

ByteVector vectorOf(const QByteArray& bytes)
{
    return ByteVector(bytes.cbegin(), bytes.cend());
}

// The length is passed on explicitly, so zero bytes inside the data do not cut it short. An empty
// vector gives an empty array.
QByteArray arrayOf(const ByteVector& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Random lengths from 0 to 200, whole blocks alone without padding.
QByteArrayList randomPlaintexts(int count, Padding padding)
{
    QByteArrayList plaintexts;
    for (int i = 0; i < count; ++i) {
        // The remainder by 201 lets both 0 and 200 occur, so an empty plaintext can be among the
        // elements.
        int size = static_cast<int>(random()() % 201);
        // Rounds down to whole blocks: 37 becomes 32, and anything under 8 becomes 0.
        if (padding == Padding::None)
            size -= size % 8;
        plaintexts.append(randomBytes(size));
    }
    return plaintexts;
}

// The padding as the test writes it, independently of the library: PKCS#5,
// X9.23 and bit padding add 1 to 8 bytes, zero padding fills the last block
// only; ISO 10126's random bytes are zeros here and checked apart.
ByteVector padded(const QByteArray& plaintext, Padding padding)
{
    ByteVector bytes = vectorOf(plaintext);
    // The bytes missing to the next block boundary, from 1 to 8 and never 0: 13 bytes give 3,
    // while 16 bytes give 8, which is a whole block of padding for the schemes that must always
    // add some.
    const std::size_t n = 8 - bytes.size() % 8;
    switch (padding) {
    case Padding::PKCS5:
        // The count fills every added byte: 13 bytes get 03 03 03, and 16 bytes get eight times
        // 08.
        bytes.insert(bytes.end(), n, static_cast<std::uint8_t>(n));
        break;
    case Padding::X923:
    case Padding::ISO10126:
        // Zeros and then the count: 13 bytes get 00 00 03. With n of 1 no zero is inserted and the
        // count stands alone.
        bytes.insert(bytes.end(), n - 1, 0);
        bytes.push_back(static_cast<std::uint8_t>(n));
        break;
    case Padding::Bit:
        // The marker comes first and zeros fill the rest: 13 bytes get 80 00 00.
        bytes.push_back(0x80);
        bytes.insert(bytes.end(), n - 1, 0);
        break;
    case Padding::Zero:
        // Here n of 8 means that the plaintext already ends on a boundary, so nothing is added and
        // an empty plaintext stays empty.
        if (n != 8)
            bytes.insert(bytes.end(), n, 0);
        break;
    // Nothing is added, so the caller must bring whole blocks, as randomPlaintexts does for this
    // padding.
    case Padding::None:
        break;
    }
    return bytes;
}

// Writes a ciphertext as the library's text should look, from OpenSSL's Base64 and Qt's hex. Raw
// has no text form and gives an empty string, so callers that test Raw take the ciphertext bytes
// directly.
QString encoded(const ByteVector& ciphertext, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Base64:
        return QString::fromLatin1(arrayOf(opensslBase64(ciphertext)));
    case Encoding::Base64Lines:
        return QString::fromLatin1(arrayOf(opensslBase64Lines(ciphertext)));
    case Encoding::Base64Url: {
        QByteArray text = arrayOf(opensslBase64(ciphertext));
        // The URL form is derived from the plain one: two characters of the alphabet are exchanged
        // and the closing equals signs dropped.
        text.replace('+', '-').replace('/', '_').replace("=", "");
        return QString::fromLatin1(text);
    }
    case Encoding::Hex:
        return QString::fromLatin1(arrayOf(ciphertext).toHex());
    case Encoding::Raw:
        break;
    }
    return QString();
}

// The way back from encoded, for texts that are known to be good: Qt's decoders are called without
// any check for bad characters, so this cannot tell a damaged text. Raw is not handled apart and
// would be read as Base64.
ByteVector decoded(const QString& text, Encoding encoding)
{
    QByteArray bytes = text.toLatin1();
    if (encoding == Encoding::Hex)
        return vectorOf(QByteArray::fromHex(bytes));
    if (encoding == Encoding::Base64Url)
        return vectorOf(QByteArray::fromBase64(bytes, QByteArray::Base64UrlEncoding));
    // Base64 and Base64Lines both end here, as taking out the line breaks makes the second into
    // the first.
    return vectorOf(QByteArray::fromBase64(bytes.replace('\n', "")));
}

// The expected ciphertext for any options. The padding is already in the bytes that padded
// returns, so OpenSSL is told to add none; otherwise a second padding would follow the first. The
// IV is handed over for ECB too, which has no use for one. With ISO 10126 this is just one of many
// valid ciphertexts.
ByteVector opensslCiphertext(const QByteArray& key, const QByteArray& iv, const Options& options,
                             const QByteArray& plaintext)
{
    return opensslCipher(true, options.mode == Mode::CBC, OpenSslPadding::None, vectorOf(key), vectorOf(iv),
                         padded(plaintext, options.padding));
}

// Each element's result against the one-text function's: the same text or
// bytes, status and words.
void expectSame(const TextResult& batch, const TextResult& one, const std::string& where)
{
    // These are EXPECTs, so a mismatch in the status does not hide the words and the text, and one
    // run shows all three.
    EXPECT_EQ(batch.status, one.status) << where;
    EXPECT_EQ(batch.errorString, one.errorString) << where;
    EXPECT_EQ(batch.text, one.text) << where;
}

void expectSame(const BytesResult& batch, const BytesResult& one, const std::string& where)
{
    EXPECT_EQ(batch.status, one.status) << where;
    EXPECT_EQ(batch.errorString, one.errorString) << where;
    EXPECT_EQ(batch.bytes, one.bytes) << where;
}

// A key with the name that failure messages give it.
struct Cipher {
    const char* name;
    QByteArray key;
};
// The array copies the keys while statics are initialized, which goes in order of definition, so
// it must stay below them. The order of the rows counts as well:
// TextsAreTheirUtf8sCiphertextsAndComeBackAsText picks rows 0 and 2 by index.
const Cipher ciphers[] = {{"DES", key8}, {"two-key", key16}, {"three-key", key24}};
const Padding paddings[]
    = {Padding::PKCS5, Padding::Zero, Padding::Bit, Padding::None, Padding::X923, Padding::ISO10126};
// Raw is left out because encrypting to text refuses it with EncodingNotText; the decrypting test
// adds it to its own list.
const Encoding textEncodings[]
    = {Encoding::Base64, Encoding::Base64Lines, Encoding::Base64Url, Encoding::Hex};

// Names the failing combination. Mode, padding and encoding appear as their enum numbers, so read
// them against the library's declarations.
std::string where(const Cipher& cipher, const Options& options, int element)
{
    return std::string(cipher.name) + " mode " + std::to_string(static_cast<int>(options.mode)) + " padding "
        + std::to_string(static_cast<int>(options.padding)) + " encoding "
        + std::to_string(static_cast<int>(options.encoding)) + " element " + std::to_string(element);
}

// Three keys, two modes, six paddings and four encodings make 144 lists of 12 elements. Where the
// padding is fixed, the text must equal OpenSSL's exactly; ISO 10126 is random, so there the
// ciphertext is deciphered and its plaintext and last byte are checked.
TEST(ManyTextsTest, EachElementIsOpenSslsCiphertextInEveryModePaddingAndEncoding)
{
    for (const Cipher& cipher : ciphers) {
        const Key key = Key::fromBytes(cipher.key, keyIv);
        for (const Mode mode : {Mode::CBC, Mode::ECB}) {
            for (const Padding padding : paddings) {
                for (const Encoding encoding : textEncodings) {
                    const Options options{mode, padding, encoding};
                    const QByteArrayList plaintexts = randomPlaintexts(12, padding);
                    const QVector<TextResult> sealed = textdes::encryptByteArrays(key, plaintexts, options);
                    // An ASSERT, because the loop below indexes sealed by the plaintexts' count
                    // and would read past the end of a shorter result.
                    ASSERT_EQ(sealed.size(), plaintexts.size());
                    for (int i = 0; i < plaintexts.size(); ++i) {
                        const std::string at = where(cipher, options, i);
                        ASSERT_TRUE(sealed[i]) << at << ": " << sealed[i].errorString.toStdString();
                        if (padding == Padding::ISO10126) {
                            // Random bytes, then their count: OpenSSL deciphers it, the test checks it.
                            const ByteVector plain = opensslCipher(
                                false, mode == Mode::CBC, OpenSslPadding::None, vectorOf(cipher.key),
                                vectorOf(keyIv), decoded(sealed[i].text, encoding));
                            // For a plaintext of 21 bytes n is 3: the deciphered data must be 24
                            // bytes long, end in 03 and start with the 21 bytes. The two random
                            // bytes between them are not compared.
                            const std::size_t n = 8 - plaintexts[i].size() % 8;
                            ASSERT_EQ(plain.size(), plaintexts[i].size() + n) << at;
                            EXPECT_EQ(plain.back(), n) << at;
                            EXPECT_EQ(arrayOf(plain).left(plaintexts[i].size()), plaintexts[i]) << at;
                        } else {
                            EXPECT_EQ(sealed[i].text,
                                      encoded(opensslCiphertext(cipher.key, keyIv, options, plaintexts[i]),
                                              encoding))
                                << at;
                            // Only for the fixed paddings: under ISO 10126 a second call draws
                            // other random bytes, so two correct ciphertexts would differ.
                            expectSame(sealed[i], textdes::encryptBytes(key, plaintexts[i], options), at);
                        }
                    }
                }
            }
        }
    }
}

// The other direction: OpenSSL makes the ciphertexts and the library opens them, once given as
// bytes and once as texts. ISO 10126 needs no branch of its own here, since padded writes zeros
// for the random bytes and the plaintext must come back all the same.
TEST(ManyTextsTest, EachOpenSslCiphertextDecryptsInEveryModePaddingAndEncoding)
{
    for (const Cipher& cipher : ciphers) {
        const Key key = Key::fromBytes(cipher.key, keyIv);
        for (const Mode mode : {Mode::CBC, Mode::ECB}) {
            for (const Padding padding : paddings) {
                for (const Encoding encoding : {Encoding::Base64, Encoding::Base64Lines, Encoding::Base64Url,
                                                Encoding::Hex, Encoding::Raw}) {
                    const Options options{mode, padding, encoding};
                    QByteArrayList plaintexts = randomPlaintexts(12, padding);
                    // A plaintext of 16 bytes ending in 0x00 becomes one of 17 bytes ending in z,
                    // which padded fills up to 24. An empty plaintext has no last byte, so it
                    // stays empty and so does its ciphertext.
                    if (padding == Padding::Zero) // its own trailing zeros would go with the padding
                        for (QByteArray& plaintext : plaintexts)
                            if (plaintext.endsWith('\0'))
                                plaintext.append('z');
                    QByteArrayList ciphertexts;
                    QStringList texts;
                    for (const QByteArray& plaintext : plaintexts) {
                        const ByteVector ciphertext
                            = opensslCiphertext(cipher.key, keyIv, options, plaintext);
                        ciphertexts.append(encoding == Encoding::Raw
                                               ? arrayOf(ciphertext)
                                               : encoded(ciphertext, encoding).toLatin1());
                        // Latin-1 maps each byte to the character of the same number, so even raw
                        // ciphertext reaches the text function with nothing lost.
                        texts.append(QString::fromLatin1(ciphertexts.back()));
                    }
                    // The same ciphertexts go through both list functions, so a difference between
                    // the byte input and the text input shows up at the same element.
                    const QVector<BytesResult> opened = textdes::decryptByteArrays(key, ciphertexts, options);
                    const QVector<BytesResult> fromTexts = textdes::decryptToByteArrays(key, texts, options);
                    ASSERT_EQ(opened.size(), plaintexts.size());
                    ASSERT_EQ(fromTexts.size(), plaintexts.size());
                    for (int i = 0; i < plaintexts.size(); ++i) {
                        const std::string at = where(cipher, options, i);
                        ASSERT_TRUE(opened[i]) << at << ": " << opened[i].errorString.toStdString();
                        EXPECT_EQ(opened[i].bytes, plaintexts[i]) << at;
                        expectSame(fromTexts[i], textdes::decryptBytes(key, texts[i], options), at);
                        // Raw bytes given as a text are not expected to decrypt. For them the
                        // comparison with decryptBytes above is the whole check.
                        if (encoding != Encoding::Raw) {
                            EXPECT_EQ(fromTexts[i].bytes, plaintexts[i]) << at;
                        }
                    }
                }
            }
        }
    }
}

// A text of random characters from every UTF-8 length, none a surrogate.
QString randomText(int characters)
{
    std::vector<char32_t> points;
    for (int i = 0; i < characters; ++i) {
        // The four cases draw from U+0020 to U+007E, U+0080 to U+07FF, U+E000 to U+EFFF and
        // U+10000 to U+1FFFF, which take one, two, three and four bytes in UTF-8.
        switch (random()() % 4) {
        case 0:
            points.push_back(0x20 + random()() % 0x5F);
            break;
        case 1:
            points.push_back(0x80 + random()() % 0x780);
            break;
        case 2:
            // Starts just above the surrogates, which end at U+DFFF, and stops short of U+FEFF, so
            // no byte-order mark turns up by chance.
            points.push_back(0xE000 + random()() % 0x1000);
            break;
        default:
            points.push_back(0x10000 + random()() % 0x10000);
        }
    }
    // The points are counted as characters, not as UTF-16 units: those of the last case become
    // surrogate pairs, so the string can be up to twice as long as the number asked for.
    return QString::fromUcs4(points.data(), static_cast<int>(points.size()));
}

// The expected ciphertext is built from toUtf8, which fixes the encoding that encryptTexts must
// use, and the way back must give the same QString. OpenSSL adds the padding itself here, without
// the help of padded.
TEST(ManyTextsTest, TextsAreTheirUtf8sCiphertextsAndComeBackAsText)
{
    for (const Cipher& cipher : {ciphers[0], ciphers[2]}) {
        const Key key = Key::fromBytes(cipher.key, keyIv);
        // The first element is a null string. PKCS#5 still gives it a full block, and the empty
        // text that comes back compares equal to it.
        QStringList plaintexts{QString()};
        for (int i = 0; i < 20; ++i)
            plaintexts.append(randomText(static_cast<int>(random()() % 60)));
        // A decoder that takes a leading byte-order mark as a signature would drop it, and the
        // text would come back one character short.
        plaintexts.append(QStringLiteral("\uFEFFa leading byte-order mark stays"));
        const QVector<TextResult> sealed = textdes::encryptTexts(key, plaintexts);
        QStringList ciphertexts;
        for (int i = 0; i < plaintexts.size(); ++i) {
            ASSERT_TRUE(sealed[i]) << i;
            EXPECT_EQ(sealed[i].text,
                      encoded(opensslCipher(true, true, OpenSslPadding::Pkcs5, vectorOf(cipher.key),
                                            vectorOf(keyIv), vectorOf(plaintexts[i].toUtf8())),
                              Encoding::Base64))
                << i;
            ciphertexts.append(sealed[i].text);
        }
        const QVector<TextResult> opened = textdes::decryptTexts(key, ciphertexts);
        ASSERT_EQ(opened.size(), plaintexts.size());
        for (int i = 0; i < plaintexts.size(); ++i)
            EXPECT_EQ(opened[i].text, plaintexts[i]) << i;
    }
}

// Good and bad ciphertexts share one list, so a failure that spilled over would show in a
// neighbour. Each row is held to its expected status and bytes and also to the one-text functions,
// down to the words of the error.
TEST(ManyTextsTest, DamagedElementsFailAloneAsTheOneTextFunctionSays)
{
    const Key key = Key::fromBytes(key8, keyIv);
    const auto sealed = [&](const QByteArray& plaintext) {
        return encoded(opensslCipher(true, true, OpenSslPadding::Pkcs5, vectorOf(key8), vectorOf(keyIv),
                                     vectorOf(plaintext)),
                       Encoding::Base64);
    };
    // Eight bytes ending in 0x00 enciphered without padding: no PKCS#5 end.
    const QString badPadding = encoded(opensslCipher(true, true, OpenSslPadding::None, vectorOf(key8),
                                                     vectorOf(keyIv), vectorOf(QByteArray("1234567\0", 8))),
                                       Encoding::Base64);
    // For a row that fails, plaintext stays empty: the test also demands that a failed element
    // carries no bytes.
    struct Row {
        QString ciphertext;
        Status status;
        QByteArray plaintext;
    };
    // Keep the order in mind when adding rows: the check of texts[9] below means the row that is
    // not UTF-8, counted from 0. Its bytes decrypt well, so its status here is Ok, and only
    // decryptTexts turns it down.
    const std::vector<Row> rows{
        {sealed("first"), Status::Ok, "first"},
        {badPadding, Status::BadPadding, {}},
        {QStringLiteral("8SoG$gjKSVI="), Status::NotBase64, {}},
        {sealed(QByteArray(100, 'x')), Status::Ok, QByteArray(100, 'x')},
        {QStringLiteral("AAAAAAA="), Status::NotWholeBlocks, {}}, // 5 bytes
        {QString(), Status::EmptyCiphertext, {}},
        {QStringLiteral(" \n\t"), Status::EmptyCiphertext, {}},
        {QStringLiteral("U2DjnEMrM041kj0GVNBCJrvELJYd2R8F"), Status::PassphraseFormat, {}},
        {QStringLiteral("8SoG") + QChar(0xD800) + QStringLiteral("gjKSVI="), Status::NotUtf16, {}},
        {sealed("\xff\xfe not UTF-8"), Status::Ok, "\xff\xfe not UTF-8"},
        {QStringLiteral("  ") + sealed("trimmed") + QStringLiteral("\n"), Status::Ok, "trimmed"},
        {QStringLiteral("\v\f\r") + sealed("all spaces") + QStringLiteral("\t \r\n"), Status::Ok,
         "all spaces"},
        {sealed({}), Status::Ok, {}},
        {sealed("last"), Status::Ok, "last"},
    };
    QStringList ciphertexts;
    for (const Row& row : rows)
        ciphertexts.append(row.ciphertext);
    const QVector<BytesResult> bytes = textdes::decryptToByteArrays(key, ciphertexts);
    const QVector<TextResult> texts = textdes::decryptTexts(key, ciphertexts);
    ASSERT_EQ(bytes.size(), static_cast<int>(rows.size()));
    ASSERT_EQ(texts.size(), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string at = "row " + std::to_string(i);
        const int n = static_cast<int>(i);
        EXPECT_EQ(bytes[n].status, rows[i].status) << at;
        EXPECT_EQ(bytes[n].bytes, rows[i].plaintext) << at;
        expectSame(bytes[n], textdes::decryptBytes(key, rows[i].ciphertext), at);
        expectSame(texts[n], textdes::decryptText(key, rows[i].ciphertext), at);
        // Every failure must come with words, whatever they are; their exact text is compared with
        // the one-text function's above.
        if (rows[i].status != Status::Ok) {
            EXPECT_FALSE(bytes[n].errorString.isEmpty()) << at;
        }
    }
    // The cipher and padding of this row are good, so decryptToByteArrays gives its bytes, while
    // decryptTexts cannot make a text of them.
    EXPECT_EQ(texts[9].status, Status::NotUtf8);

    // The same as bytes, where a surrogate cannot be, and as raw bytes.
    QByteArrayList asBytes;
    for (const Row& row : rows)
        asBytes.append(row.ciphertext.toUtf8());
    // Compared with decryptFromBytes and not with the rows' statuses, since the row with the lone
    // surrogate becomes other bytes in toUtf8 and need not fail for the same reason.
    const QVector<BytesResult> fromBytes = textdes::decryptByteArrays(key, asBytes);
    for (int i = 0; i < asBytes.size(); ++i)
        expectSame(fromBytes[i], textdes::decryptFromBytes(key, asBytes[i]),
                   "bytes row " + std::to_string(i));
    const Options raw{Mode::CBC, Padding::PKCS5, Encoding::Raw};
    // In turn: nothing, one and a half blocks, a good ciphertext, and 16 bytes that begin with a
    // space and a tab. Trimming would leave 14 of those 16, no longer whole blocks, and so change
    // the result.
    const QByteArrayList rawCiphertexts{QByteArray(), QByteArray(12, 'r'),
                                        arrayOf(decoded(sealed("raw"), Encoding::Base64)),
                                        QByteArray(" \t") + QByteArray(14, 'r')}; // raw is not trimmed
    const QVector<BytesResult> fromRaw = textdes::decryptByteArrays(key, rawCiphertexts, raw);
    EXPECT_EQ(fromRaw[0].status, Status::EmptyCiphertext);
    EXPECT_EQ(fromRaw[1].status, Status::NotWholeBlocks);
    EXPECT_EQ(fromRaw[2].bytes, "raw");
    for (int i = 0; i < rawCiphertexts.size(); ++i)
        expectSame(fromRaw[i], textdes::decryptFromBytes(key, rawCiphertexts[i], raw),
                   "raw " + std::to_string(i));
    // Raw bytes are no text, for each element as for one.
    for (const TextResult& one : textdes::decryptTexts(key, ciphertexts, raw))
        EXPECT_EQ(one.status, Status::EncodingNotText);
}

// The refusals happen on the encrypting side: texts that have no UTF-8 form, plaintexts that do
// not fill their blocks, and an encoding that cannot be a text. Elements before and after a
// refused one must still be encrypted.
TEST(ManyTextsTest, PlaintextsTheOneTextFunctionRefusesAreRefusedAlone)
{
    const Key key = Key::fromBytes(key24, keyIv);
    // Element 1 ends in a low surrogate with nothing before it to pair with, element 2 starts with
    // a high surrogate followed by a letter, and element 3 holds a proper pair that must not be
    // taken for either.
    const QStringList texts{QStringLiteral("before"), QStringLiteral("lone ") + QChar(0xDC00),
                            QChar(0xD83D) + QStringLiteral("high"),
                            QStringLiteral("\U0001F600 a pair is fine"), QStringLiteral("after")};
    const QVector<TextResult> sealed = textdes::encryptTexts(key, texts);
    ASSERT_EQ(sealed.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        expectSame(sealed[i], textdes::encryptText(key, texts[i]), "text " + std::to_string(i));
    EXPECT_TRUE(sealed[0] && sealed[3] && sealed[4]);
    EXPECT_EQ(sealed[1].status, Status::NotUtf16);
    // The message counts characters from 1: five stand before the surrogate, so it is the sixth.
    EXPECT_EQ(sealed[1].errorString,
              "the plaintext is not valid UTF-16: it holds a lone surrogate (U+DC00) at character 6");
    EXPECT_EQ(sealed[2].status, Status::NotUtf16);

    // Without padding, the elements of no whole blocks; raw bytes as text.
    const Options none{Mode::ECB, Padding::None};
    // The lengths are 8, 7, 0 and 16, so only the second leaves a block unfilled. What the empty
    // one gives is taken from encryptBytes.
    const QByteArrayList blocks{"8 bytes!", "seven b", {}, "sixteen bytes!!!"};
    const QVector<TextResult> unpadded = textdes::encryptByteArrays(key, blocks, none);
    for (int i = 0; i < blocks.size(); ++i)
        expectSame(unpadded[i], textdes::encryptBytes(key, blocks[i], none), "block " + std::to_string(i));
    EXPECT_EQ(unpadded[1].status, Status::PlaintextNotWholeBlocks);
    const QVector<TextResult> raw
        = textdes::encryptByteArrays(key, blocks, {Mode::CBC, Padding::PKCS5, Encoding::Raw});
    // The encoding is refused for every element alike, whatever the plaintext's length.
    for (const TextResult& one : raw)
        EXPECT_EQ(one.status, Status::EncodingNotText);
}

// A key that cannot be used is still an object with a status, and the list functions must report
// that status once for each element instead of returning a shorter list.
TEST(ManyTextsTest, AKeyThatCannotBeUsedFailsEveryElement)
{
    const QStringList texts{QStringLiteral("one"), QStringLiteral("two")};
    const QByteArrayList bytes{"one", "two"};
    // The three failures are a key of 7 bytes, an IV of 4 bytes and a key text with a lone
    // surrogate.
    for (const Key& key :
         {Key::fromBytes(QByteArray(7, 'k'), keyIv), Key::fromBytes(key8, QByteArray(4, 'i')),
          Key::fromText(QStringLiteral("key") + QChar(0xD800), QStringLiteral("initvect"))}) {
        const QVector<TextResult> sealed = textdes::encryptTexts(key, texts);
        const QVector<BytesResult> opened = textdes::decryptByteArrays(key, bytes);
        // Two mistakes at once: the key is unusable and a single IV is given for two elements. The
        // result must match encryptBytes, which sees no list of IVs at all.
        const QVector<TextResult> withIvs = textdes::encryptByteArrays(key, bytes, {QByteArray(8, 'a')});
        ASSERT_EQ(sealed.size(), 2);
        ASSERT_EQ(opened.size(), 2);
        ASSERT_EQ(withIvs.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(sealed[i].status, key.status());
            expectSame(sealed[i], textdes::encryptText(key, texts[i]), "encrypt");
            expectSame(opened[i], textdes::decryptFromBytes(key, bytes[i]), "decrypt");
            // The key's failure comes before what is wrong with the IVs (one for two).
            expectSame(withIvs[i], textdes::encryptBytes(key, bytes[i]), "with IVs");
        }
    }
    EXPECT_TRUE(textdes::encryptTexts(Key::fromBytes(key8, keyIv), {}).isEmpty());
    // Writing out QByteArrayList() selects the overload that takes IVs. No IVs for no elements is
    // a matching count, so the result is empty and there is no element to carry an error.
    EXPECT_TRUE(textdes::decryptTexts(Key::fromBytes(key8, keyIv), {}, QByteArrayList()).isEmpty());
}

// Each element must come out as if encrypted alone with a key made from the same bytes and that
// element's IV. A list function that chained one element into the next, or fell back on the key's
// IV, would differ from OpenSSL here.
TEST(ManyTextsTest, EachElementStartsFromItsOwnIv)
{
    for (const Cipher& cipher : ciphers) {
        const Key key = Key::fromBytes(cipher.key, keyIv);
        const QByteArrayList plaintexts = randomPlaintexts(16, Padding::PKCS5);
        QByteArrayList ivs;
        for (int i = 0; i < plaintexts.size(); ++i)
            ivs.append(randomBytes(8));
        // Element 3 gets the key's IV on purpose, which the decryption without IVs further down
        // relies on.
        ivs[3] = keyIv; // the key's own, as any other
        const QVector<TextResult> sealed = textdes::encryptByteArrays(key, plaintexts, ivs);
        QStringList texts;
        QByteArrayList ciphertexts;
        for (int i = 0; i < plaintexts.size(); ++i) {
            const std::string at = std::string(cipher.name) + " element " + std::to_string(i);
            ASSERT_TRUE(sealed[i]) << at;
            const ByteVector expected = opensslCipher(true, true, OpenSslPadding::Pkcs5, vectorOf(cipher.key),
                                                      vectorOf(ivs[i]), vectorOf(plaintexts[i]));
            EXPECT_EQ(sealed[i].text, encoded(expected, Encoding::Base64)) << at;
            expectSame(sealed[i], textdes::encryptBytes(Key::fromBytes(cipher.key, ivs[i]), plaintexts[i]),
                       at);
            texts.append(sealed[i].text);
            ciphertexts.append(sealed[i].text.toLatin1());
        }
        const QVector<BytesResult> opened = textdes::decryptByteArrays(key, ciphertexts, ivs);
        const QVector<BytesResult> fromTexts = textdes::decryptToByteArrays(key, texts, ivs);
        for (int i = 0; i < plaintexts.size(); ++i) {
            EXPECT_EQ(opened[i].bytes, plaintexts[i]) << i;
            EXPECT_EQ(fromTexts[i].bytes, plaintexts[i]) << i;
        }
        // The key's IV on all of them deciphers only the element that had it.
        const QVector<BytesResult> keysIv = textdes::decryptByteArrays(key, ciphertexts);
        // Nothing is asserted for the others: in CBC a wrong IV garbles only the first block, so a
        // longer element may keep its good padding and report success with 8 wrong bytes.
        EXPECT_EQ(keysIv[3].bytes, plaintexts[3]);
        // Letters outside ASCII, so the text overloads with IVs have to go through UTF-8 both
        // ways.
        const QStringList words{QStringLiteral("caf\u00E9"), QStringLiteral("na\u00EFve")};
        const QByteArrayList twoIvs{ivs[0], ivs[1]};
        const QVector<TextResult> wordsSealed = textdes::encryptTexts(key, words, twoIvs);
        const QVector<TextResult> wordsOpened
            = textdes::decryptTexts(key, {wordsSealed[0].text, wordsSealed[1].text}, twoIvs);
        EXPECT_EQ(wordsOpened[0].text, words[0]);
        EXPECT_EQ(wordsOpened[1].text, words[1]);
    }
}

// Two kinds of mistake are told apart. A wrong number of IVs, or IVs for a key or mode that takes
// none, fails every element with the same words; a single IV of the wrong length fails only its
// own element.
TEST(ManyTextsTest, IvsThatDoNotFitSayWhatToChange)
{
    const Key key = Key::fromBytes(key8, keyIv);
    const QByteArrayList three{"a", "b", "c"};
    const QByteArrayList eight{QByteArray(8, 'v'), QByteArray(8, 'w'), QByteArray(8, 'x')};
    PassphraseOptions quick;
    // One iteration keeps the passphrase key cheap; the call is refused for its IVs, so the
    // strength of the derivation plays no part.
    quick.iterations = 1;
    struct Row {
        const char* name;
        Key key;
        QByteArrayList ivs;
        Options options;
        QString errorString;
    };
    // The ECB and passphrase rows bring three good IVs for three elements, so the count cannot be
    // the cause of their errors. An empty list given as IVs counts as zero IVs and does not mean
    // the key's own.
    const std::vector<Row> rows{
        {"two IVs for three",
         key,
         {eight[0], eight[1]},
         {},
         QStringLiteral("2 IVs for 3 elements: give one IV of 8 bytes for each element")},
        {"none for three",
         key,
         {},
         {},
         QStringLiteral("0 IVs for 3 elements: give one IV of 8 bytes for each element")},
        {"ECB",
         key,
         eight,
         {Mode::ECB, Padding::PKCS5},
         QStringLiteral("ECB reads no IV: give no IVs, or choose CBC")},
        {"passphrase",
         Key::fromPassphrase("secret", 8, quick),
         eight,
         {},
         QStringLiteral(
             "a passphrase key derives each element's IV from its salt: call the function without IVs, "
             "or make the key with Key::fromBytes")},
    };
    for (const Row& row : rows) {
        // Both directions must use the same words. The ciphertexts x and y are themselves
        // unusable, which shows that the mistake with the IVs is reported first.
        for (const QVector<TextResult>& results :
             {textdes::encryptByteArrays(row.key, three, row.ivs, row.options),
              textdes::decryptTexts(row.key, {"AAAAAAAAAAA=", "x", "y"}, row.ivs, row.options)}) {
            ASSERT_EQ(results.size(), 3) << row.name;
            for (const TextResult& one : results) {
                EXPECT_EQ(one.status, Status::IvLength) << row.name;
                EXPECT_EQ(one.errorString, row.errorString) << row.name;
                EXPECT_TRUE(one.text.isEmpty()) << row.name;
            }
        }
    }
    // This call and the next check the singular: 1 IV and 1 element lose the plural s.
    EXPECT_EQ(textdes::encryptByteArrays(key, three, {eight[0]})[0].errorString,
              "1 IV for 3 elements: give one IV of 8 bytes for each element");
    EXPECT_EQ(textdes::encryptByteArrays(key, {"a"}, {eight[0], eight[1]})[0].errorString,
              "2 IVs for 1 element: give one IV of 8 bytes for each element");
    // An IV of another length fails its element alone.
    const QByteArrayList mixed{eight[0], QByteArray(7, 'v'), QByteArray(9, 'v')};
    const QVector<TextResult> sealed = textdes::encryptByteArrays(key, three, mixed);
    EXPECT_TRUE(sealed[0]);
    EXPECT_EQ(sealed[1].status, Status::IvLength);
    // The index counts from 0, as in the list, unlike the character position in the message about
    // surrogates.
    EXPECT_EQ(sealed[1].errorString, "the IV at index 1 is 7 bytes long: give each element an IV of 8 bytes");
    EXPECT_EQ(sealed[2].errorString, "the IV at index 2 is 9 bytes long: give each element an IV of 8 bytes");
    // The two empty ciphertexts belong to the two bad IVs. The second element must report
    // IvLength, so the IV is judged before the empty ciphertext.
    const QVector<BytesResult> opened
        = textdes::decryptByteArrays(key, {sealed[0].text.toLatin1(), "", ""}, mixed);
    EXPECT_EQ(opened[0].bytes, "a");
    EXPECT_EQ(opened[1].status, Status::IvLength);
}

// Opens the library's output with OpenSSL's PBKDF2 and cipher alone, which fixes the layout: 8
// bytes of marker, 8 of salt, then the ciphertext.
TEST(ManyTextsTest, PassphraseElementsHaveSaltsOfTheirOwnThatOpenSslDerivesFrom)
{
    PassphraseOptions options;
    // Must equal the count given to opensslPbkdf2 below, or the derived key and IV would not
    // match.
    options.iterations = 10;
    const Key key = Key::fromPassphrase("secret", 24, options);
    const QStringList plaintexts{QStringLiteral("one"), QStringLiteral("two"), QString(),
                                 QStringLiteral("four")};
    const QVector<TextResult> sealed = textdes::encryptTexts(key, plaintexts);
    QStringList ciphertexts;
    QByteArrayList salts;
    for (int i = 0; i < plaintexts.size(); ++i) {
        ASSERT_TRUE(sealed[i]) << i;
        const ByteVector bytes = decoded(sealed[i].text, Encoding::Base64);
        // Marker, salt and at least one padded block make 24 bytes, which holds for the empty
        // plaintext too. The slices below need that length.
        ASSERT_GE(bytes.size(), 24u);
        ASSERT_EQ(arrayOf(bytes).left(8), "Salted__");
        const ByteVector salt(bytes.begin() + 8, bytes.begin() + 16);
        salts.append(arrayOf(salt));
        // Derives 32 bytes in one go: the first 24 are the key and the last 8 the IV, so the IV
        // also differs from element to element with the salt.
        const ByteVector derived
            = textdes::testing::opensslPbkdf2("SHA2-256", vectorOf("secret"), salt, 10, 32);
        const ByteVector plain = opensslCipher(
            false, true, OpenSslPadding::Pkcs5, ByteVector(derived.begin(), derived.begin() + 24),
            ByteVector(derived.begin() + 24, derived.end()), ByteVector(bytes.begin() + 16, bytes.end()));
        EXPECT_EQ(arrayOf(plain), plaintexts[i].toUtf8()) << i;
        ciphertexts.append(sealed[i].text);
    }
    // A set keeps one of each value, so it is as large as the list only if no two salts are equal.
    EXPECT_EQ(QSet<QByteArray>(salts.begin(), salts.end()).size(), salts.size());
    ciphertexts.append(QStringLiteral("8SoGNgjKSVI=")); // no salt
    const QVector<TextResult> opened = textdes::decryptTexts(key, ciphertexts);
    for (int i = 0; i < plaintexts.size(); ++i)
        EXPECT_EQ(opened[i].text, plaintexts[i]) << i;
    // The added ciphertext is the last one, and the loop above stops before it because it runs
    // over the plaintexts. It must fail as decryptText does, without harm to the four good
    // elements.
    expectSame(opened.back(), textdes::decryptText(key, ciphertexts.back()), "no salt");
}

TEST(ManyTextsTest, LongListsGoInPiecesAndComeOutWhole)
{
    // 1,500 texts of 4 KiB pass one 4 MiB piece; one of 5 MiB is a piece alone.
    const Key key = Key::fromBytes(key16, keyIv);
    QByteArrayList plaintexts;
    // Lengths run from 4096 to 4104 and repeat, so every remainder by 8 occurs. Together they come
    // to more than 6,144,000 bytes, above the 4,194,304 of one piece.
    for (int i = 0; i < 1500; ++i)
        plaintexts.append(randomBytes(4096 + i % 9));
    // The insertion moves the later elements up by one, so the list has 1,501 elements and the
    // last index is 1500.
    plaintexts.insert(700, randomBytes(5 << 20));
    const QVector<TextResult> sealed = textdes::encryptByteArrays(key, plaintexts);
    ASSERT_EQ(sealed.size(), plaintexts.size());
    QByteArrayList ciphertexts;
    for (int i = 0; i < plaintexts.size(); ++i) {
        // OpenSSL is asked for a sample of 18 elements: every 97th, the large one and the last.
        // The rest are checked by decrypting them below.
        if (i % 97 == 0 || i == 700 || i == plaintexts.size() - 1) {
            EXPECT_EQ(sealed[i].text,
                      encoded(opensslCiphertext(key16, keyIv, {}, plaintexts[i]), Encoding::Base64))
                << i;
        }
        ciphertexts.append(sealed[i].text.toLatin1());
    }
    // Puts one character outside the Base64 alphabet into an element well inside the list, with
    // good ones on both sides.
    ciphertexts[1000][5] = '*';
    const QVector<BytesResult> opened = textdes::decryptByteArrays(key, ciphertexts);
    ASSERT_EQ(opened.size(), plaintexts.size());
    for (int i = 0; i < plaintexts.size(); ++i) {
        if (i == 1000) {
            EXPECT_EQ(opened[i].status, Status::NotBase64);
        } else {
            // An ASSERT ends the test at the first wrong element, so results that slipped by one
            // place do not print hundreds of 4 KiB differences.
            ASSERT_EQ(opened[i].bytes, plaintexts[i]) << i;
        }
    }
}

} // namespace
