// SPDX-License-Identifier: MIT

#include "des/textdes.h"

#include "des/core/byte_vector.h"
#include "des/core/secure_zero.h"
#include "des/file_steps_p.h"
#include "des/text_steps_p.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace textdes {

using steps::Outcome;

// The key's bytes as the steps take them, cleared when they go.
struct KeyAccess {
    // Copies only the first m_keySize bytes of m_key, so the steps see the key's real length. A
    // Key that failed had no bytes copied into it, which is why each path below checks
    // key.status() before it builds a KeyAccess.
    explicit KeyAccess(const Key& key)
        : keyBytes(key.m_key, key.m_key + key.m_keySize)
        , ivBytes(key.m_iv, key.m_iv + sizeof key.m_iv)
    {
    }
    // The wipers are tied to this object's own vectors; a memberwise copy would get new vectors
    // with wipers still tied to the old ones.
    KeyAccess(const KeyAccess&) = delete;
    KeyAccess& operator=(const KeyAccess&) = delete;

    ByteVector keyBytes;
    ByteVector ivBytes;
    // Members are destroyed in reverse order, so the wipers must stay declared after the vectors:
    // they then run while the vectors still hold their memory.
    WipedOnExit<ByteVector> wipeKey{keyBytes};
    WipedOnExit<ByteVector> wipeIv{ivBytes};

    static Key make(const ByteVector& key, const ByteVector& iv, Status status)
    {
        Key made;
        made.m_status = status;
        // Must come before the copies: with a refused length, iv may hold fewer bytes than the
        // copy of sizeof made.m_iv bytes would read.
        if (status != Status::Ok)
            return made;
        // A longer key text counts as its first 24 bytes, as in the engine.
        const std::size_t keySize = std::min<std::size_t>(key.size() / 8, 3) * 8;
        // The size is rounded down to whole 8-byte parts: 20 bytes give 2 * 8 = 16, and 30 give
        // min(3, 3) * 8 = 24.
        std::copy_n(key.begin(), keySize, made.m_key);
        std::copy_n(iv.begin(), sizeof made.m_iv, made.m_iv);
        made.m_keySize = static_cast<int>(keySize);
        return made;
    }
};

namespace {

// The other builders of failed results end here. Result cannot be deduced from the arguments, so
// callers name it; whatever else it holds beside status and errorString keeps its default.
template <typename Result>
Result failure(Status status, QString errorString)
{
    Result result;
    result.status = status;
    result.errorString = std::move(errorString);
    return result;
}

// "the ciphertext is not Base64: character 5 is outside the Base64 alphabet"
template <typename Result, typename T>
Result failure(const Outcome<T>& outcome)
{
    const QString text = statusText(outcome.status);
    // Without a detail the status text stands alone, so no message ends in a bare colon.
    return failure<Result>(outcome.status,
                           outcome.detail.isEmpty() ? text : text + QStringLiteral(": ") + outcome.detail);
}

template <typename Result>
Result keyFailure(const Key& key)
{
    return failure<Result>(key.status(), statusText(key.status()));
}

template <typename Result, typename T>
Result cannotRead(const QString& path, const Outcome<T>& outcome)
{
    // The two-argument arg() fills both places in one pass, so a path that itself contains "%2" is
    // shown as it is. The reason comes from the detail alone, not from statusText.
    return failure<Result>(outcome.status, QStringLiteral("cannot read %1: %2").arg(path, outcome.detail));
}

template <typename Result, typename T>
Result cannotWrite(const QString& path, const Outcome<T>& outcome)
{
    return failure<Result>(outcome.status, QStringLiteral("cannot write %1: %2").arg(path, outcome.detail));
}

// Needs no Outcome, because callers find the clash by comparing the paths, before any step has
// run.
template <typename Result>
Result outputIsInput(const QString& outPath, const QString& inPath)
{
    return failure<Result>(Status::OutputIsInput,
                           QStringLiteral("cannot write %1: it is the input file %2").arg(outPath, inPath));
}

QByteArray byteArrayOf(const ByteVector& bytes)
{
    // This constructor makes a deep copy, so the vector may be wiped or freed afterwards without
    // touching the result.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Plaintext bytes the caller now holds in a byte array of its own.
QByteArray handedOver(ByteVector& plaintext)
{
    QByteArray bytes = byteArrayOf(plaintext);
    // Only after the copy is made. The vector keeps its length, but its content is gone for the
    // caller.
    secureZero(plaintext.data(), plaintext.size());
    return bytes;
}

// Takes the plaintext by value so that it can be moved on into the step instead of being copied
// again.
TextResult encrypted(const Key& key, ByteVector plaintext)
{
    if (key.status() != Status::Ok)
        return keyFailure<TextResult>(key);
    const KeyAccess access(key);
    const Outcome<ByteVector> encoded
        = steps::encryptStrictly(access.keyBytes, access.ivBytes, std::move(plaintext));
    if (!encoded.ok())
        return failure<TextResult>(encoded);
    // Each encoded byte becomes one character, which suits Base64 because its alphabet is ASCII.
    return {QString::fromLatin1(reinterpret_cast<const char*>(encoded.value.data()),
                                static_cast<int>(encoded.value.size())),
            Status::Ok, QString()};
}

// A plaintext, or why there is none.
struct Plaintext {
    // Left empty on each failing path, but an empty plaintext is empty too: callers must go by
    // report, not by the size.
    ByteVector bytes;
    FileResult report;
};

// Takes the text to release it between decoding and deciphering: it is a
// third larger than the ciphertext, gone before the plaintext is made.
Plaintext decryptedBase64(const Key& key, QByteArray text)
{
    Outcome<ByteVector> ciphertext
        = steps::decodeStrictly(text.constData(), static_cast<std::size_t>(text.size()));
    // The temporary takes over the buffer and drops it at the end of this statement. It has to
    // follow the decoding, which reads from text, and it frees the memory only if no other
    // QByteArray shares it.
    QByteArray().swap(text);
    if (!ciphertext.ok())
        return {{}, failure<FileResult>(ciphertext)};
    // Built only once the text has decoded, so malformed Base64 returns before the key bytes are
    // copied.
    const KeyAccess access(key);
    Outcome<ByteVector> plaintext
        = steps::decipherStrictly(access.keyBytes, access.ivBytes, std::move(ciphertext.value));
    if (!plaintext.ok())
        return {{}, failure<FileResult>(plaintext)};
    return {std::move(plaintext.value), {}};
}

// The ciphertext text's bytes, trimmed as QString::trimmed trims. Characters
// outside Latin-1 become '?', which the strict reading refuses in its place.
Plaintext decryptedText(const Key& key, const QString& ciphertext)
{
    // Checked before the ciphertext is looked at, so a bad key is what gets reported even if the
    // text is malformed as well.
    if (key.status() != Status::Ok)
        return {{}, keyFailure<FileResult>(key)};
    return decryptedBase64(key, ciphertext.trimmed().toLatin1());
}

// A ciphertext file's bytes, for a key already checked: white space around
// the text and a UTF-8 byte-order mark before it, as editors write them, are
// no part of it.
Plaintext decryptedFile(const Key& key, const QString& inPath)
{
    Outcome<QByteArray> contents = steps::readWholeFile(inPath);
    if (!contents.ok())
        return {{}, cannotRead<FileResult>(inPath, contents)};
    QByteArray text = std::move(contents.value);
    // Done before trimming: the mark is not white space, so trimming first would stop at it and
    // leave a line break that follows it at the front of the text.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    // Trimming hands back a shared copy when there is nothing to trim: the
    // text is moved on whole, so that only the callee holds it.
    text = std::move(text).trimmed();
    return decryptedBase64(key, std::move(text));
}

// In pieces: the output is a save file until it is written whole, so the
// two may be one.
FileResult encryptedFile(const Key& key, const QString& inPath, const QString& outPath)
{
    const KeyAccess access(key);
    const Outcome<> done = steps::encryptFileInPieces(access.keyBytes.data(), access.keyBytes.size(),
                                                      access.ivBytes.data(), inPath, outPath, true);
    // Only this status is blamed on the output path; whatever else fails is reported against the
    // input.
    if (done.status == Status::OutputNotWritable)
        return cannotWrite<FileResult>(outPath, done);
    if (!done.ok())
        return cannotRead<FileResult>(inPath, done);
    return {};
}

// Into a file in pieces; the statuses say which side failed.
FileResult decryptedInPieces(const Key& key, const QString& inPath, const QString& outPath)
{
    const KeyAccess access(key);
    const Outcome<> done = steps::decryptFileInPieces(access.keyBytes.data(), access.keyBytes.size(),
                                                      access.ivBytes.data(), inPath, outPath);
    // Unlike encryption, reading can also fail on what the file contains, so the statuses are
    // sorted three ways: input, output, and content.
    switch (done.status) {
    case Status::Ok:
        return {};
    case Status::InputNotFound:
    case Status::InputIsFolder:
    case Status::InputNotPermitted:
    case Status::InputTooLarge:
    case Status::InputReadError:
        return cannotRead<FileResult>(inPath, done);
    case Status::OutputNotWritable:
        return cannotWrite<FileResult>(outPath, done);
    // Statuses such as NotBase64 or BadPadding land here; their message is the status text with
    // its detail, and names no path.
    default:
        return failure<FileResult>(done);
    }
}

// Carries a report over into another result type. Its message is already complete, path included,
// so it is passed on unchanged.
template <typename Result>
Result failure(const FileResult& report)
{
    return failure<Result>(report.status, report.errorString);
}

} // namespace

Key Key::fromText(const QString& key, const QString& iv)
{
    ByteVector keyBytes = steps::keyBytes(key);
    // In place before the IV is converted, so the key copy is wiped even if that throws.
    const WipedOnExit wipeKey(keyBytes);
    ByteVector ivBytes = steps::keyBytes(iv);
    const WipedOnExit wipeIv(ivBytes);
    // No length is refused here: the status is Ok whatever the texts were, and make cuts the key.
    // It relies on steps::keyBytes giving at least sizeof m_iv bytes for the IV.
    return KeyAccess::make(keyBytes, ivBytes, Status::Ok);
}

Key Key::fromBytes(const QByteArray& key, const QByteArray& iv)
{
    const qsizetype keySize = key.size();
    // The key is judged first, so a 5-byte key with a 3-byte IV gives KeyLength. Nothing is cut to
    // fit: 20 bytes are refused.
    const Status status = keySize != 8 && keySize != 16 && keySize != 24 ? Status::KeyLength
        : iv.size() != 8                                                 ? Status::IvLength
                                                                         : Status::Ok;
    ByteVector keyBytes = steps::bytesOf(key);
    const WipedOnExit wipeKey(keyBytes);
    ByteVector ivBytes = steps::bytesOf(iv);
    const WipedOnExit wipeIv(ivBytes);
    return KeyAccess::make(keyBytes, ivBytes, status);
}

Key::~Key()
{
    // Clears the whole array rather than m_keySize bytes, so the result does not depend on the
    // key's length.
    secureZero(m_key, sizeof m_key);
    secureZero(m_iv, sizeof m_iv);
}

QString statusText(Status status)
{
    // Has no default, so compilers that check switches over enums can point out a newly added
    // status without a text.
    switch (status) {
    case Status::Ok:
        return QStringLiteral("no error");
    case Status::NotBase64:
        return QStringLiteral("the ciphertext is not Base64");
    case Status::PassphraseFormat:
        return QStringLiteral("the ciphertext is OpenSSL's salted format (\"Salted__\"), "
                              "made with a passphrase rather than a key and IV");
    case Status::NotWholeBlocks:
        return QStringLiteral("the ciphertext is no whole number of 8-byte blocks");
    case Status::BadPadding:
        return QStringLiteral("bad decrypt: wrong key or IV, or damaged ciphertext");
    case Status::NotUtf8:
        return QStringLiteral("the plaintext is not UTF-8 text");
    case Status::KeyLength:
        return QStringLiteral("the key is not 8, 16 or 24 bytes long");
    case Status::IvLength:
        return QStringLiteral("the IV is not 8 bytes long");
    case Status::InputNotFound:
        return QStringLiteral("the input does not exist");
    case Status::InputIsFolder:
        return QStringLiteral("the input is a folder");
    case Status::InputNotPermitted:
        return QStringLiteral("the input may not be read");
    case Status::InputTooLarge:
        return QStringLiteral("the input is too large");
    case Status::InputReadError:
        return QStringLiteral("the input could not be read");
    case Status::OutputNotWritable:
        return QStringLiteral("the output could not be written");
    case Status::OutputIsInput:
        return QStringLiteral("the output is the input file");
    }
    // Reached only by a value that matches no case, such as an integer cast to Status.
    return QStringLiteral("unknown status %1").arg(static_cast<int>(status));
}

TextResult encryptText(const Key& key, const QString& plaintext)
{
    // The cipher works on the UTF-8 form, which decryptText expects back: "Grüße" is 5 characters
    // but 7 bytes.
    return encrypted(key, steps::bytesOf(plaintext.toUtf8()));
}

// The bytes need not be text. If they are not valid UTF-8, decryptBytes gives them back while
// decryptText reports NotUtf8.
TextResult encryptBytes(const Key& key, const QByteArray& plaintext)
{
    return encrypted(key, steps::bytesOf(plaintext));
}

BytesResult decryptBytes(const Key& key, const QString& ciphertext)
{
    Plaintext plaintext = decryptedText(key, ciphertext);
    if (!plaintext.report)
        return failure<BytesResult>(plaintext.report);
    // The internal copy is wiped on the way out; the returned array is the caller's to clear.
    return {handedOver(plaintext.bytes), Status::Ok, QString()};
}

TextResult decryptText(const Key& key, const QString& ciphertext)
{
    Plaintext plaintext = decryptedText(key, ciphertext);
    if (!plaintext.report)
        return failure<TextResult>(plaintext.report);
    std::optional<QString> text = steps::strictTextOfUtf8(
        reinterpret_cast<const char*>(plaintext.bytes.data()), plaintext.bytes.size());
    // Placed between the conversion and the check of its result, so the bytes are wiped whether or
    // not they were valid UTF-8.
    secureZero(plaintext.bytes.data(), plaintext.bytes.size());
    if (!text)
        return failure<TextResult>(Status::NotUtf8, statusText(Status::NotUtf8));
    return {std::move(*text), Status::Ok, QString()};
}

FileResult encryptFile(const Key& key, const QString& inPath, const QString& outPath)
{
    if (key.status() != Status::Ok)
        return keyFailure<FileResult>(key);
    // Two paths to one file are refused before anything is opened; encrypting in place goes
    // through the overload with a single path.
    if (steps::sameFile(inPath, outPath))
        return outputIsInput<FileResult>(outPath, inPath);
    return encryptedFile(key, inPath, outPath);
}

FileResult encryptFile(const Key& key, const QString& path)
{
    if (key.status() != Status::Ok)
        return keyFailure<FileResult>(key);
    // Encrypting in place replaces the file once the output is whole, which a stream cannot offer.
    if (steps::isStream(path))
        return failure<FileResult>(
            Status::OutputIsInput,
            QStringLiteral("cannot write %1 in place: it is no regular file").arg(path));
    return encryptedFile(key, path, path);
}

FileResult decryptFile(const Key& key, const QString& inPath, const QString& outPath)
{
    if (key.status() != Status::Ok)
        return keyFailure<FileResult>(key);
    if (steps::sameFile(inPath, outPath))
        return outputIsInput<FileResult>(outPath, inPath);
    // A wrong key may show only in the padding of the last block. A regular output can go in
    // pieces, but bytes sent to a device cannot be taken back, so there the whole plaintext is
    // deciphered in memory first.
    if (!steps::isStream(outPath))
        return decryptedInPieces(key, inPath, outPath);
    // A device is written as it stands: only a plaintext known to be whole.
    Plaintext plaintext = decryptedFile(key, inPath);
    if (!plaintext.report)
        return plaintext.report;
    // Set up before the write, so the plaintext is wiped whether the write succeeds or fails.
    const WipedOnExit wipePlaintext(plaintext.bytes);
    const Outcome<> written = steps::writeWholeFile(outPath, plaintext.bytes);
    if (!written.ok())
        return cannotWrite<FileResult>(outPath, written);
    return {};
}

BytesResult decryptFile(const Key& key, const QString& inPath)
{
    if (key.status() != Status::Ok)
        return keyFailure<BytesResult>(key);
    // Deciphers the whole file in memory, so its size bounds the memory needed.
    Plaintext plaintext = decryptedFile(key, inPath);
    if (!plaintext.report)
        return failure<BytesResult>(plaintext.report);
    return {handedOver(plaintext.bytes), Status::Ok, QString()};
}

} // namespace textdes
