// SPDX-License-Identifier: MIT

#include "qt/class_rule_p.h"

#include "core/base64/base64.h"
#include "core/cipher/cipher_stream.h"
#include "core/cipher/padding.h"
#include "core/memory/secure_zero.h"
#include "core/text/class_text.h"
#include "qt/byte_arrays_p.h"
#include "qt/utf8_text_p.h"

#include <QIODevice>
#include <QTextStream>
#include <QtGlobal>

#include <algorithm>
#include <stdexcept>

namespace textdes {

namespace {

constexpr std::size_t blockSize = 8;

} // namespace

QString encryptTextByClassRule(const KeyBytes& key, const KeyBytes& iv, const QString& text)
{
    const char16_t* units = unitsOf(text);
    const auto count = static_cast<std::size_t>(text.size());
    const bool ascii = isAscii(units, count);
    const std::size_t size = ascii ? count : utf8Size(text);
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

} // namespace textdes
