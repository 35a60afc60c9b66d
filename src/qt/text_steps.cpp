// SPDX-License-Identifier: MIT

#include "qt/text_steps_p.h"

#include "core/base64/base64.h"
#include "core/cipher/cipher_stream.h"
#include "core/cipher/padding.h"
#include "core/memory/secure_zero.h"
#include "core/text/class_text.h"

#include <QIODevice>
#include <QTextStream>
#include <QtGlobal>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QStringDecoder>
#include <QStringEncoder>
#else
#include <QTextCodec>
#endif

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace textdes {

namespace {

constexpr std::size_t blockSize = 8;

// Where Qt 5 and Qt 6 differ: the local 8-bit form, a text file's UTF-8
// reading and strict UTF-8.
// Nothing else in the library depends on the version.

// QString::toLocal8Bit. Qt 6's releases a buffer of its own holding the
// converted bytes, so there the text is encoded into an array of ours that
// the caller can clear, with the encoding Qt 6 uses for the local 8-bit form.
QByteArray localEightBit(const QString& text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#ifdef Q_OS_WIN
    QStringEncoder encoder(QStringConverter::System); // the ANSI code page
#else
    QStringEncoder encoder(QStringConverter::Utf8); // always, on Unix
#endif
    QByteArray local(encoder.requiredSpace(text.size()), Qt::Uninitialized);
    const char* end = encoder.appendToBuffer(local.data(), text);
    local.truncate(end - local.constData());
    return local;
#else
    return text.toLocal8Bit();
#endif
}

// Whether the local 8-bit form of ASCII text is its code units, as it is in
// UTF-8 and Latin-1. Qt 6 on Unix always uses UTF-8; Windows' ANSI code page
// and Qt 5's other locale codecs are left to the conversion.
bool localFormKeepsAscii()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
#else
    const QTextCodec* codec = QTextCodec::codecForLocale();
    constexpr int utf8Mib = 106;
    constexpr int latin1Mib = 4;
    return codec != nullptr && (codec->mibEnum() == utf8Mib || codec->mibEnum() == latin1Mib);
#endif
}

const char16_t* unitsOf(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

bool isAscii(const char16_t* units, std::size_t count)
{
    char16_t any = 0;
    for (std::size_t i = 0; i < count; ++i)
        any = static_cast<char16_t>(any | units[i]);
    return any < 0x80;
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

// The UTF-8 form of UTF-16 code units, counted (target null) or written.
std::size_t encodeUtf8(const char16_t* units, std::size_t count, std::uint8_t* target)
{
    std::size_t length = 0;
    const auto put = [&](unsigned byte) {
        if (target != nullptr)
            target[length] = static_cast<std::uint8_t>(byte);
        ++length;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned unit = units[i];
        if (unit < 0x80) {
            put(unit);
        } else if (unit < 0x800) {
            put(0xC0 | unit >> 6);
            put(0x80 | (unit & 0x3F));
        } else if (isHighSurrogate(units[i]) && i + 1 < count && isLowSurrogate(units[i + 1])) {
            const unsigned point = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            put(0xF0 | point >> 18);
            put(0x80 | (point >> 12 & 0x3F));
            put(0x80 | (point >> 6 & 0x3F));
            put(0x80 | (point & 0x3F));
            ++i;
        } else if (isHighSurrogate(units[i]) || isLowSurrogate(units[i])) {
            put('?'); // the next unit, not a low surrogate, is read on its own
        } else {
            put(0xE0 | unit >> 12);
            put(0x80 | (unit >> 6 & 0x3F));
            put(0x80 | (unit & 0x3F));
        }
    }
    return length;
}

} // namespace

KeyBytes::KeyBytes(const QString& text)
    : m_size(static_cast<std::size_t>(std::max<qsizetype>(text.size(), blockSize)))
{
    if (m_size > sizeof m_small)
        m_large.resize(m_size);
    std::uint8_t* target = m_size <= sizeof m_small ? m_small : m_large.data();
    const char16_t* units = unitsOf(text);
    const auto count = static_cast<std::size_t>(text.size());
    if (localFormKeepsAscii() && isAscii(units, count)) {
        std::copy_n(units, count, target);
        return;
    }
    QByteArray local = localEightBit(text);
    const WipedOnExit wipeLocal(local);
    const qsizetype taken = std::min<qsizetype>(text.size(), local.size());
    std::copy_n(local.constData(), taken, target);
}

KeyBytes::~KeyBytes()
{
    secureZero(m_small, sizeof m_small);
    secureZero(m_large.data(), m_large.size());
}

std::size_t utf8Size(const QString& text)
{
    const char16_t* units = unitsOf(text);
    const auto count = static_cast<std::size_t>(text.size());
    return isAscii(units, count) ? count : encodeUtf8(units, count, nullptr);
}

void writeUtf8(const QString& text, std::uint8_t* target)
{
    const char16_t* units = unitsOf(text);
    const auto count = static_cast<std::size_t>(text.size());
    if (isAscii(units, count))
        std::copy_n(units, count, target); // a loop the compiler narrows many units at a time
    else
        encodeUtf8(units, count, target);
}

QString encryptTextByClassRule(const KeyBytes& key, const KeyBytes& iv, const QString& text)
{
    const char16_t* units = unitsOf(text);
    const auto count = static_cast<std::size_t>(text.size());
    const bool ascii = isAscii(units, count);
    const std::size_t size = ascii ? count : encodeUtf8(units, count, nullptr);
    // What desCipher refuses, the class writes as no text.
    if (size == 0 || size > maximumInputLength)
        return QString();
    const std::size_t padded = size - size % blockSize + blockSize;
    const std::int32_t textSize = base64EncodedSize(padded);
    if (textSize < 0)
        throw std::length_error("textdes: byte vector size out of range");
    if (ascii) { // in pieces, straight into the result
        QString encoded(textSize, Qt::Uninitialized);
        encipherClassText(key.data(), key.size(), iv.data(), units, count,
                          reinterpret_cast<char16_t*>(encoded.data()));
        return encoded;
    }

    WipedBuffer working(padded);
    writeUtf8(text, working.data());
    CipherStream cipher(CipherDirection::Encrypt, {}, PaddingRule::Class, key.data(), key.size(), iv.data());
    std::size_t length = size;
    cipher.finish(working.data(), length);
    QString encoded(textSize, Qt::Uninitialized);
    base64EncodeInto(working.data(), padded, reinterpret_cast<char16_t*>(encoded.data()));
    return encoded;
}

QString decryptTextByClassRule(const KeyBytes& key, const KeyBytes& iv, const QString& text)
{
    const QChar* characters = text.constData();
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && characters[begin].isSpace())
        ++begin;
    while (end > begin && characters[end - 1].isSpace())
        --end;
    const char16_t* units = unitsOf(text) + begin;
    const auto count = static_cast<std::size_t>(end - begin);
    // Characters outside ASCII are read as their UTF-8 bytes, each of which
    // counts as a character: that reading keeps its byte array.
    const auto foreignText = [&] {
        ByteVector keyVector(key.data(), key.data() + key.size());
        const WipedOnExit wipeKey(keyVector);
        ByteVector ivVector(iv.data(), iv.data() + iv.size());
        const WipedOnExit wipeIv(ivVector);
        ByteVector plaintext = decryptByClassRule(keyVector, ivVector, bytesOf(text.trimmed().toUtf8()));
        const WipedOnExit wipePlaintext(plaintext);
        return textOfUtf8(plaintext);
    };

    if (base64DecodedSize(count) < 0)
        throw std::length_error("textdes: byte vector size out of range");
    // The plaintext is deciphered in pieces straight into the result's
    // storage, where an ASCII one stays.
    const std::size_t total = classDecipheredSize(count);
    QString result;
    if (total != 0)
        result = QString(static_cast<qsizetype>(total), Qt::Uninitialized);
    const Deciphered deciphered
        = decipherClassText(key.data(), key.size(), iv.data(), units, count,
                            total == 0 ? nullptr : reinterpret_cast<char16_t*>(result.data()));
    switch (deciphered.form) {
    case DecipheredForm::Units:
        if (total == 0)
            return textOfUtf8(nullptr, 0);
        result.truncate(static_cast<qsizetype>(deciphered.length));
        return result;
    case DecipheredForm::Bytes: {
        const WipedOnExit wipeResult(result);
        return textOfUtf8(reinterpret_cast<const char*>(result.constData()), deciphered.length);
    }
    case DecipheredForm::ForeignText:
        break;
    }
    if (total != 0)
        secureZero(result.data(), static_cast<std::size_t>(result.capacity()) * sizeof(QChar));
    result = QString();
    return foreignText();
}

void release(ByteVector& buffer)
{
    ByteVector().swap(buffer);
}

ByteVector keyBytes(const QString& text)
{
    const KeyBytes bytes(text);
    return ByteVector(bytes.data(), bytes.data() + bytes.size());
}

ByteVector bytesOf(const QByteArray& array)
{
    return ByteVector(array.cbegin(), array.cend());
}

ByteVector encryptByClassRule(const ByteVector& key, const ByteVector& iv, ByteVector plaintext)
{
    // What the engine refuses, the class writes as no text.
    if (plaintext.empty() || plaintext.size() > maximumInputLength || key.size() < blockSize
        || iv.size() < blockSize)
        return {};
    std::size_t length = plaintext.size();
    ByteVector working(length + blockSize);
    std::copy(plaintext.begin(), plaintext.end(), working.begin());
    release(plaintext);
    CipherStream cipher(CipherDirection::Encrypt, {}, PaddingRule::Class, key.data(), key.size(), iv.data());
    cipher.finish(working.data(), length);
    working.resize(length);
    return base64Encode(working);
}

Outcome<> checkedEncryptionFits(std::size_t size, const CipherOptions& options, std::size_t headerSize,
                                TextEncoding encoding)
{
    const bool unpadded = options.scheme == PaddingScheme::NoPadding;
    if (unpadded && size % blockSize != 0)
        return Outcome<>::failed(Status::PlaintextNotWholeBlocks,
                                 QStringLiteral("it is %1 bytes long").arg(QString::number(size)));
    // The encoder's limit on the padded length lies well below the engine's.
    const std::size_t padded = headerSize + size - size % blockSize + (unpadded ? 0 : blockSize);
    if (base64EncodedSize(padded) < 0 || encodedSize(encoding, padded) < 0)
        return Outcome<>::failed(Status::InputTooLarge);
    return {};
}

ByteVector encryptChecked(const ByteVector& key, const ByteVector& iv, ByteVector plaintext,
                          const CipherOptions& options, const ByteVector& header, TextEncoding encoding)
{
    assert(checkedEncryptionFits(plaintext.size(), options, header.size(), encoding).ok());
    // One buffer, worked on in place behind the header.
    std::size_t length = plaintext.size();
    ByteVector working(header.size() + length + blockSize);
    std::copy(header.begin(), header.end(), working.begin());
    std::copy(plaintext.begin(), plaintext.end(),
              working.begin() + static_cast<std::ptrdiff_t>(header.size()));
    release(plaintext);
    CipherStream cipher(CipherDirection::Encrypt, options, PaddingRule::Checked, key.data(), key.size(),
                        iv.data());
    cipher.finish(working.data() + header.size(), length);
    working.resize(header.size() + length);
    if (encoding == TextEncoding::Raw)
        return working;
    const auto size = static_cast<std::size_t>(encodedSize(encoding, working.size()));
    ByteVector text(std::max(size, static_cast<std::size_t>(base64EncodedSize(working.size()))));
    encodeInto(encoding, working.data(), working.size(), text.data());
    text.resize(size);
    return text;
}

ByteVector decryptByClassRule(const ByteVector& key, const ByteVector& iv, ByteVector base64Text)
{
    std::int32_t decodedSize = 0;
    ByteVector ciphertext = base64Decode(base64Text, decodedSize);
    release(base64Text);
    // The class deciphers the whole blocks of the groups' bytes followed by
    // one zero byte, so a text of 20 characters (15 bytes) holds two blocks.
    ciphertext.resize((ciphertext.size() + 1) / blockSize * blockSize);
    if (ciphertext.empty() || ciphertext.size() > maximumInputLength || key.size() < blockSize
        || iv.size() < blockSize)
        return {};
    CipherStream cipher(CipherDirection::Decrypt, {}, PaddingRule::Class, key.data(), key.size(), iv.data());
    std::size_t length = ciphertext.size();
    cipher.finish(ciphertext.data(), length);
    ciphertext.resize(length);
    return ciphertext;
}

bool hasPassphraseMarker(const char* text, std::size_t length, TextEncoding encoding)
{
    // "Salted__" as `openssl enc` writes it with a passphrase: its Base64
    // (the URL-safe alphabet writes it alike), its hex, its bytes.
    switch (encoding) {
    case TextEncoding::Base64:
    case TextEncoding::Base64Lines:
    case TextEncoding::Base64Url: {
        constexpr char saltedMarker[] = "U2FsdGVkX1";
        constexpr std::size_t markerLength = sizeof saltedMarker - 1;
        return length >= markerLength && std::memcmp(text, saltedMarker, markerLength) == 0;
    }
    case TextEncoding::Hex: {
        constexpr char saltedMarker[] = "53616c7465645f5f";
        constexpr std::size_t markerLength = sizeof saltedMarker - 1;
        static_assert(markerLength == passphraseMarkerLength);
        if (length < markerLength)
            return false;
        for (std::size_t i = 0; i < markerLength; ++i) {
            const auto lower
                = static_cast<char>(text[i] >= 'A' && text[i] <= 'F' ? text[i] - 'A' + 'a' : text[i]);
            if (lower != saltedMarker[i])
                return false;
        }
        return true;
    }
    case TextEncoding::Raw:
        break;
    }
    return length >= 8 && std::memcmp(text, "Salted__", 8) == 0;
}

namespace {

// A byte of a text as a message shows it: printable ASCII as it is, the
// rest escaped, so that a log keeps one line.
QString shownByte(std::uint8_t byte)
{
    switch (byte) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    case '"':
        return QStringLiteral("\\\"");
    case '\\':
        return QStringLiteral("\\\\");
    default:
        if (byte >= 0x20 && byte < 0x7F)
            return QString(QLatin1Char(static_cast<char>(byte)));
        return QStringLiteral("\\x%1").arg(static_cast<unsigned>(byte), 2, 16, QLatin1Char('0'));
    }
}

} // namespace

Outcome<> base64Failure(const Base64Decoding& decoding, TextEncoding encoding)
{
    const auto character = [&](std::size_t position) { return QString::number(position + 1); };
    if (encoding == TextEncoding::Hex) {
        switch (decoding.error) {
        case Base64Error::None:
            return {};
        case Base64Error::Length:
            return Outcome<>::failed(Status::NotHex, QStringLiteral("it is an odd number of hex digits"));
        default:
            return Outcome<>::failed(Status::NotHex,
                                     QStringLiteral("character %1 (\"%2\") is not a hex digit")
                                         .arg(character(decoding.position), shownByte(decoding.character)));
        }
    }
    const QString alphabet
        = encoding == TextEncoding::Base64Url ? QStringLiteral("URL-safe Base64") : QStringLiteral("Base64");
    switch (decoding.error) {
    case Base64Error::None:
        break;
    case Base64Error::Alphabet:
        return Outcome<>::failed(
            Status::NotBase64,
            QStringLiteral("character %1 (\"%2\") is outside the %3 alphabet")
                .arg(character(decoding.position), shownByte(decoding.character), alphabet));
    case Base64Error::Padding:
        return Outcome<>::failed(Status::NotBase64,
                                 QStringLiteral("\"=\" at character %1 does not close the text")
                                     .arg(character(decoding.position)));
    case Base64Error::Length:
        return Outcome<>::failed(Status::NotBase64,
                                 QStringLiteral("it ends inside a group of four characters"));
    case Base64Error::UnusedBits:
        return Outcome<>::failed(
            Status::NotBase64,
            QStringLiteral("character %1, the last before \"=\"%2, has bits set past the data")
                .arg(character(decoding.position),
                     encoding == TextEncoding::Base64Url ? QStringLiteral(" or the end") : QString()));
    }
    return {};
}

Outcome<> wholeBlocks(std::uint64_t ciphertextSize)
{
    if (ciphertextSize % blockSize != 0)
        return Outcome<>::failed(Status::NotWholeBlocks,
                                 QStringLiteral("it is %1 bytes long").arg(QString::number(ciphertextSize)));
    return {};
}

Outcome<ByteVector> decodeChecked(const char* base64Text, std::size_t length, Salted salted,
                                  TextEncoding encoding)
{
    using Result = Outcome<ByteVector>;
    if (salted == Salted::Refused && hasPassphraseMarker(base64Text, length, encoding))
        return Result::failed(Status::PassphraseFormat);

    ByteVector ciphertext;
    const Base64Decoding decoding
        = decodeStrict(encoding, reinterpret_cast<const std::uint8_t*>(base64Text), length, ciphertext);
    if (const Outcome<> failure = base64Failure(decoding, encoding); !failure.ok())
        return Result::failed(failure.status, failure.detail);
    if (const Outcome<> failure = wholeBlocks(ciphertext.size()); !failure.ok())
        return Result::failed(failure.status, failure.detail);
    return Result::made(std::move(ciphertext));
}

Outcome<ByteVector> decipherChecked(const ByteVector& key, const ByteVector& iv, ByteVector ciphertext,
                                    const CipherOptions& options)
{
    using Result = Outcome<ByteVector>;
    // Past the engine's 32-bit lengths, with a key and IV of 8 bytes or more.
    if (ciphertext.size() > maximumInputLength)
        return Result::failed(Status::InputTooLarge);
    CipherStream cipher(CipherDirection::Decrypt, options, PaddingRule::Checked, key.data(), key.size(),
                        iv.data());
    std::size_t length = ciphertext.size();
    switch (cipher.finish(ciphertext.data(), length)) {
    case StreamEnd::Done:
        break;
    case StreamEnd::BadPadding:
        return Result::failed(Status::BadPadding);
    case StreamEnd::EmptyCiphertext:
        return Result::failed(Status::EmptyCiphertext);
    case StreamEnd::NotWholeBlocks:
        return Result::failed(wholeBlocks(ciphertext.size()));
    }
    ciphertext.resize(length);
    return Result::made(std::move(ciphertext));
}

// A file of ASCII alone, as ciphertexts are, needs no conversion, and its
// white space is the ASCII set that trimming removes.
ByteVector ciphertextOfTextFile(QByteArray contents)
{
    const bool ascii = std::all_of(contents.cbegin(), contents.cend(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return bytesOf(std::move(contents).trimmed());

    QTextStream stream(&contents, QIODevice::ReadOnly);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    stream.setEncoding(QStringConverter::Utf8);
#else
    stream.setCodec("UTF-8");
#endif
    return bytesOf(stream.readAll().trimmed().toUtf8());
}

// UTF-8 read with a leading byte-order mark kept: after QString::fromUtf8,
// which drops one, the marks it took are put back.
QString textOfUtf8(const char* bytes, std::size_t size)
{
    constexpr char byteOrderMark[] = "\xEF\xBB\xBF";
    constexpr std::size_t markSize = sizeof byteOrderMark - 1;
    std::size_t start = 0;
    while (size - start >= markSize && std::memcmp(bytes + start, byteOrderMark, markSize) == 0)
        start += markSize;
    QString text = QString::fromUtf8(bytes + start, static_cast<qsizetype>(size - start));
    if (start != 0) // only then, as prepending copies the whole text
        text.prepend(QString(static_cast<qsizetype>(start / markSize), QChar(0xFEFF)));
    return text;
}

bool fitsInText(const ByteVector& bytes)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    Q_UNUSED(bytes)
    return true;
#else
    // Qt 5's QString::MaxSize, less its header: an upper bound on the units
    // is the bytes; a byte that begins no sequence counts as one unit too.
    constexpr std::size_t maximumUnits = (std::numeric_limits<int>::max() - 64) / 2;
    if (bytes.size() <= maximumUnits)
        return true;
    std::size_t units = 0;
    for (const std::uint8_t byte : bytes)
        units += (byte & 0xC0) != 0x80 ? (byte >= 0xF0 ? 2 : 1) : 0;
    return units <= maximumUnits;
#endif
}

namespace {

// Whether bytes are UTF-8 as Unicode defines it: no overlong forms, no
// surrogates, nothing past U+10FFFF, no sequence cut off. Checked here, so
// that no codec is looked up (under a lock, in Qt 5) on every call.
bool isUtf8(const unsigned char* bytes, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        const unsigned lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned low = 0x80;
        unsigned high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace

std::optional<QString> strictTextOfUtf8(const char* bytes, std::size_t size)
{
    if (!isUtf8(reinterpret_cast<const unsigned char*>(bytes), size))
        return std::nullopt;
    return textOfUtf8(bytes, size);
}

} // namespace textdes
