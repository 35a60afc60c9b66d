// SPDX-License-Identifier: MIT

#include "qt/checked_rule_p.h"

#include "core/cipher/cipher_stream.h"
#include "core/cipher/padding.h"
#include "qt/byte_arrays_p.h"
#include "qt/messages_p.h"

#include <QString>

#include <algorithm>
#include <cassert>
#include <cstring>

namespace textdes {

namespace {

constexpr std::size_t blockSize = 8;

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

Outcome<> checkedEncryptionFits(std::size_t size, const CipherOptions& options, std::size_t headerSize,
                                TextEncoding encoding, int maximumSize)
{
    const bool unpadded = options.scheme == PaddingScheme::NoPadding;
    if (unpadded && size % blockSize != 0)
        return Outcome<>::failed(Status::PlaintextNotWholeBlocks,
                                 Messages::tr("it is %1 bytes long").arg(QString::number(size)));
    // Far past every limit below; refused before the sums could wrap.
    if (size > maximumInputLength)
        return Outcome<>::failed(Status::InputTooLarge);
    // Padded as CipherStream pads under the checked rule: zero padding fills
    // the last block only, the others add a whole block to whole blocks.
    const bool filled = unpadded || (options.scheme == PaddingScheme::ZeroPadding && size % blockSize == 0);
    const std::size_t padded = headerSize + (filled ? size : size - size % blockSize + blockSize);
    // The result is the encoded text in one array, and the encoder works in
    // a buffer of the Base64 size: both must fit, or the work would fail at
    // its end, having taken the memory of the plaintext twice over.
    const std::int32_t encoded = encodedSize(encoding, padded);
    if (base64EncodedSize(padded) < 0 || encoded < 0 || encoded > maximumSize)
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

Outcome<> base64Failure(const Base64Decoding& decoding, TextEncoding encoding)
{
    const auto character = [&](std::size_t position) { return QString::number(position + 1); };
    if (encoding == TextEncoding::Hex) {
        switch (decoding.error) {
        case Base64Error::None:
            return {};
        case Base64Error::Length:
            return Outcome<>::failed(Status::NotHex, Messages::tr("it is an odd number of hex digits"));
        default:
            return Outcome<>::failed(Status::NotHex,
                                     Messages::tr("character %1 (\"%2\") is not a hex digit")
                                         .arg(character(decoding.position), shownByte(decoding.character)));
        }
    }
    // Translated only for a message: a text that decodes costs no string.
    if (decoding.error == Base64Error::None)
        return {};
    const QString alphabet
        = encoding == TextEncoding::Base64Url ? Messages::tr("URL-safe Base64") : Messages::tr("Base64");
    switch (decoding.error) {
    case Base64Error::None:
        break;
    case Base64Error::Alphabet:
        return Outcome<>::failed(
            Status::NotBase64,
            Messages::tr("character %1 (\"%2\") is outside the %3 alphabet")
                .arg(character(decoding.position), shownByte(decoding.character), alphabet));
    case Base64Error::Padding:
        return Outcome<>::failed(
            Status::NotBase64,
            Messages::tr("\"=\" at character %1 does not close the text").arg(character(decoding.position)));
    case Base64Error::Length:
        return Outcome<>::failed(Status::NotBase64,
                                 Messages::tr("it ends inside a group of four characters"));
    case Base64Error::UnusedBits:
        return Outcome<>::failed(
            Status::NotBase64,
            //: %2 is " or the end" for URL-safe Base64, which may end without "=", and nothing for Base64
            Messages::tr("character %1, the last before \"=\"%2, has bits set past the data")
                .arg(character(decoding.position),
                     encoding == TextEncoding::Base64Url ? Messages::tr(" or the end") : QString()));
    }
    return {};
}

Outcome<> wholeBlocks(std::uint64_t ciphertextSize)
{
    if (ciphertextSize % blockSize != 0)
        return Outcome<>::failed(Status::NotWholeBlocks,
                                 Messages::tr("it is %1 bytes long").arg(QString::number(ciphertextSize)));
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

} // namespace textdes
