// SPDX-License-Identifier: MIT

#include <textdes/textdes.h>

#include "api/conversions_p.h"
#include "api/key_access_p.h"
#include "api/results_p.h"
#include "core/encoding/text_encoding.h"
#include "core/memory/byte_vector.h"
#include "core/memory/secure_zero.h"
#include "qt/byte_arrays_p.h"
#include "qt/checked_rule_p.h"
#include "qt/passphrase_p.h"
#include "qt/utf8_text_p.h"

#include <cstring>
#include <optional>
#include <utility>

namespace textdes {

namespace {

// Plaintext bytes the caller now holds in a byte array of its own.
QByteArray handedOver(ByteVector& plaintext)
{
    QByteArray bytes = byteArrayOf(plaintext);
    secureZero(plaintext.data(), plaintext.size());
    return bytes;
}

// The encoded ciphertext, checked before the plaintext is copied.
BytesResult encrypted(const Key& key, const QByteArray& plaintext, const Options& options)
{
    if (key.status() != Status::Ok)
        return keyFailure<BytesResult>(key);
    if (const Outcome<> fits = encryptionFits(key, static_cast<std::size_t>(plaintext.size()), options);
        !fits.ok())
        return failure<BytesResult>(fits);
    const CipherOptions chosen = cipherOptions(options);
    const TextEncoding encoding = textEncoding(options.encoding);
    ByteVector salt;
    ByteVector header;
    saltedHeader(key, salt, header);
    const KeyAccess access(key, salt, chosen.mode);
    const ByteVector encoded
        = encryptChecked(access.keyBytes, access.ivBytes, bytesOf(plaintext), chosen, header, encoding);
    return {byteArrayOf(encoded), Status::Ok, QString()};
}

TextResult encryptedText(const Key& key, const QByteArray& plaintext, const Options& options)
{
    if (options.encoding == Encoding::Raw)
        return failure<TextResult>(Status::EncodingNotText);
    // The text is a string of as many units as the encoded bytes.
    if (key.status() == Status::Ok) {
        const Outcome<> fits
            = encryptionFits(key, static_cast<std::size_t>(plaintext.size()), options, maximumStringSize);
        if (!fits.ok())
            return failure<TextResult>(fits);
    }
    BytesResult encoded = encrypted(key, plaintext, options);
    if (!encoded)
        return failure<TextResult>(encoded.status, encoded.errorString);
    return {QString::fromLatin1(encoded.bytes), Status::Ok, QString()};
}

// A plaintext, or why there is none.
struct Plaintext {
    ByteVector bytes;
    FileResult report;
};

// The plaintext of a ciphertext's bytes; a passphrase's begin with
// "Salted__" and the salt its key and IV are derived with.
Plaintext deciphered(const Key& key, ByteVector ciphertext, const Options& options)
{
    const CipherOptions chosen = cipherOptions(options);
    ByteVector salt;
    const bool salted = KeyAccess::salted(key);
    if (salted && !ciphertext.empty()) {
        constexpr std::size_t headerSize = saltedMagicSize + saltSize;
        if (ciphertext.size() < headerSize
            || std::memcmp(ciphertext.data(), saltedMagic, saltedMagicSize) != 0)
            return {{}, failure<FileResult>(Status::NotSalted)};
        salt.assign(ciphertext.begin() + saltedMagicSize, ciphertext.begin() + headerSize);
        ciphertext.erase(ciphertext.begin(), ciphertext.begin() + headerSize);
    }
    if (salted && salt.empty()) // no ciphertext at all
        return {{},
                failure<FileResult>(chosen.scheme == PaddingScheme::NoPadding
                                            || chosen.scheme == PaddingScheme::ZeroPadding
                                        ? Status::NotSalted
                                        : Status::EmptyCiphertext)};
    const KeyAccess access(key, salt, chosen.mode);
    Outcome<ByteVector> plaintext
        = decipherChecked(access.keyBytes, access.ivBytes, std::move(ciphertext), chosen);
    if (!plaintext.ok())
        return {{}, failure<FileResult>(plaintext)};
    return {std::move(plaintext.value), {}};
}

// Takes the text to release it between decoding and deciphering: it is a
// third larger than the ciphertext, gone before the plaintext is made.
Plaintext decryptedBase64(const Key& key, QByteArray text, const Options& options)
{
    Outcome<ByteVector> ciphertext = decodeChecked(
        text.constData(), static_cast<std::size_t>(text.size()),
        KeyAccess::salted(key) ? Salted::Accepted : Salted::Refused, textEncoding(options.encoding));
    QByteArray().swap(text);
    if (!ciphertext.ok())
        return {{}, failure<FileResult>(ciphertext)};
    return deciphered(key, std::move(ciphertext.value), options);
}

// The ciphertext text's bytes, trimmed as QString::trimmed trims, in UTF-8:
// every character before the first one outside ASCII is one byte, so the
// strict reading refuses that one in its place, and names its first byte.
Plaintext decryptedText(const Key& key, const QString& ciphertext, const Options& options)
{
    if (key.status() != Status::Ok)
        return {{}, keyFailure<FileResult>(key)};
    if (options.encoding == Encoding::Raw)
        return {{}, failure<FileResult>(Status::EncodingNotText)};
    if (const std::optional<LoneSurrogate> lone = loneSurrogate(ciphertext))
        return {{}, failure<FileResult>(Status::NotUtf16, notUtf16Text(NamedText::Ciphertext, *lone))};
    return decryptedBase64(key, ciphertext.trimmed().toUtf8(), options);
}

// A ciphertext's bytes: raw, or a text's, trimmed as a text is.
Plaintext decryptedBytes(const Key& key, const QByteArray& ciphertext, const Options& options)
{
    if (key.status() != Status::Ok)
        return {{}, keyFailure<FileResult>(key)};
    return decryptedBase64(key, options.encoding == Encoding::Raw ? ciphertext : ciphertext.trimmed(),
                           options);
}

} // namespace

TextResult encryptText(const Key& key, const QString& plaintext, const Options& options)
{
    if (const std::optional<LoneSurrogate> lone = loneSurrogate(plaintext))
        return failure<TextResult>(Status::NotUtf16, notUtf16Text(NamedText::Plaintext, *lone));
    return encryptedText(key, plaintext.toUtf8(), options);
}

TextResult encryptBytes(const Key& key, const QByteArray& plaintext, const Options& options)
{
    return encryptedText(key, plaintext, options);
}

BytesResult encryptToBytes(const Key& key, const QByteArray& plaintext, const Options& options)
{
    return encrypted(key, plaintext, options);
}

BytesResult decryptFromBytes(const Key& key, const QByteArray& ciphertext, const Options& options)
{
    Plaintext plaintext = decryptedBytes(key, ciphertext, options);
    if (!plaintext.report)
        return failure<BytesResult>(plaintext.report);
    return {handedOver(plaintext.bytes), Status::Ok, QString()};
}

BytesResult decryptBytes(const Key& key, const QString& ciphertext, const Options& options)
{
    Plaintext plaintext = decryptedText(key, ciphertext, options);
    if (!plaintext.report)
        return failure<BytesResult>(plaintext.report);
    return {handedOver(plaintext.bytes), Status::Ok, QString()};
}

TextResult decryptText(const Key& key, const QString& ciphertext, const Options& options)
{
    Plaintext plaintext = decryptedText(key, ciphertext, options);
    if (!plaintext.report)
        return failure<TextResult>(plaintext.report);
    std::optional<QString> text
        = strictTextOfUtf8(reinterpret_cast<const char*>(plaintext.bytes.data()), plaintext.bytes.size());
    secureZero(plaintext.bytes.data(), plaintext.bytes.size());
    if (!text)
        return failure<TextResult>(Status::NotUtf8, statusText(Status::NotUtf8));
    return {std::move(*text), Status::Ok, QString()};
}

} // namespace textdes
