// SPDX-License-Identifier: MIT

#include "des/text_steps_p.h"

#include "des/base64/base64.h"
#include "des/cipher/des_cipher.h"
#include "des/core/secure_zero.h"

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
#include <cstring>

namespace textdes::steps {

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

} // namespace

void release(ByteVector& buffer)
{
    ByteVector().swap(buffer);
}

ByteVector keyBytes(const QString& text)
{
    QByteArray local = localEightBit(text);
    const WipedOnExit wipeLocal(local);
    const qsizetype taken = std::min<qsizetype>(text.size(), local.size());
    ByteVector bytes(static_cast<std::size_t>(std::max<qsizetype>(text.size(), blockSize)));
    std::copy_n(local.constData(), taken, bytes.begin());
    return bytes;
}

ByteVector bytesOf(const QByteArray& array)
{
    return ByteVector(array.cbegin(), array.cend());
}

ByteVector encryptLeniently(const ByteVector& key, const ByteVector& iv, ByteVector plaintext)
{
    ByteVector ciphertext;
    desCipher(CipherDirection::Encrypt, ChainMode::CBC, PaddingScheme::PKCS5Padding, iv, plaintext,
              ciphertext, key);
    release(plaintext);
    return base64Encode(ciphertext);
}

Outcome<ByteVector> encryptStrictly(const ByteVector& key, const ByteVector& iv, ByteVector plaintext,
                                    const CipherOptions& options, const ByteVector& header)
{
    const bool unpadded = options.scheme == PaddingScheme::NoPadding;
    if (unpadded && plaintext.size() % blockSize != 0)
        return Outcome<ByteVector>::failed(
            Status::PlaintextNotWholeBlocks,
            QStringLiteral("it is %1 bytes long").arg(QString::number(plaintext.size())));
    // The encoder's limit on the padded length lies well below the engine's.
    const std::size_t padded
        = header.size() + plaintext.size() - plaintext.size() % blockSize + (unpadded ? 0 : blockSize);
    if (base64EncodedSize(padded) < 0)
        return Outcome<ByteVector>::failed(Status::InputTooLarge);
    ByteVector ciphertext;
    if (!(unpadded && plaintext.empty())) // the engine takes no empty input without padding
        desCipherStrict(CipherDirection::Encrypt, options.mode, options.scheme, iv, plaintext, ciphertext,
                        key);
    release(plaintext);
    if (!header.empty())
        ciphertext.insert(ciphertext.begin(), header.begin(), header.end());
    return Outcome<ByteVector>::made(base64Encode(ciphertext));
}

ByteVector decryptLeniently(const ByteVector& key, const ByteVector& iv, ByteVector base64Text)
{
    std::int32_t decodedSize = 0;
    ByteVector ciphertext = base64Decode(base64Text, decodedSize);
    release(base64Text);
    // The class deciphers the whole blocks of the groups' bytes followed by
    // one zero byte, so a text of 20 characters (15 bytes) holds two blocks;
    // the engine leaves bytes behind the last whole block alone.
    ciphertext.resize((ciphertext.size() + 1) / blockSize * blockSize);
    ByteVector plaintext;
    desCipher(CipherDirection::Decrypt, ChainMode::CBC, PaddingScheme::PKCS5Padding, iv, ciphertext,
              plaintext, key);
    return plaintext;
}

Outcome<ByteVector> decodeStrictly(const char* base64Text, std::size_t length, Salted salted)
{
    using Result = Outcome<ByteVector>;
    // "Salted__" in Base64: what `openssl enc` writes with a passphrase.
    constexpr char saltedMarker[] = "U2FsdGVkX1";
    constexpr std::size_t markerLength = sizeof saltedMarker - 1;
    if (salted == Salted::Refused && length >= markerLength
        && std::memcmp(base64Text, saltedMarker, markerLength) == 0)
        return Result::failed(Status::PassphraseFormat);

    ByteVector ciphertext;
    const Base64Decoding decoding
        = base64DecodeStrict(reinterpret_cast<const std::uint8_t*>(base64Text), length, ciphertext);
    const auto character = [&](std::size_t position) { return QString::number(position + 1); };
    switch (decoding.error) {
    case Base64Error::None:
        break;
    case Base64Error::Alphabet:
        return Result::failed(
            Status::NotBase64,
            QStringLiteral("character %1 is outside the Base64 alphabet").arg(character(decoding.position)));
    case Base64Error::Padding:
        return Result::failed(Status::NotBase64,
                              QStringLiteral("\"=\" at character %1 does not close the text")
                                  .arg(character(decoding.position)));
    case Base64Error::Length:
        return Result::failed(Status::NotBase64, QStringLiteral("it ends inside a group of four characters"));
    case Base64Error::UnusedBits:
        return Result::failed(
            Status::NotBase64,
            QStringLiteral("character %1, the last before \"=\", has bits set past the data")
                .arg(character(decoding.position)));
    }
    if (ciphertext.size() % blockSize != 0)
        return Result::failed(Status::NotWholeBlocks,
                              QStringLiteral("it is %1 bytes long").arg(QString::number(ciphertext.size())));

    return Result::made(std::move(ciphertext));
}

Outcome<ByteVector> decipherStrictly(const ByteVector& key, const ByteVector& iv, ByteVector ciphertext,
                                     const CipherOptions& options)
{
    using Result = Outcome<ByteVector>;
    // Files written from empty files by the class hold no text at all.
    if (ciphertext.empty())
        return Result::made({});
    ByteVector plaintext;
    switch (desCipherStrict(CipherDirection::Decrypt, options.mode, options.scheme, iv, ciphertext, plaintext,
                            key)) {
    case CipherResult::Done:
        break;
    case CipherResult::BadPadding:
        return Result::failed(Status::BadPadding);
    case CipherResult::Refused: // past the engine's 32-bit lengths, with a key and IV of 8 bytes or more
        return Result::failed(Status::InputTooLarge);
    }
    return Result::made(std::move(plaintext));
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

// Qt 5 decodes through a codec, Qt 6 through a string decoder; both keep a
// byte-order mark as a character, so the text's UTF-8 form is the bytes.
std::optional<QString> strictTextOfUtf8(const char* bytes, std::size_t size)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Stateless: a sequence cut off at the end is an error, not pending input.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes, static_cast<qsizetype>(size)));
    if (decoder.hasError())
        return std::nullopt;
#else
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes, static_cast<int>(size), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return std::nullopt;
#endif
    return text;
}

} // namespace textdes::steps
