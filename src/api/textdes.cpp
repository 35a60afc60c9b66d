// SPDX-License-Identifier: MIT

#include <textdes/textdes.h>

#include "core/encoding/text_encoding.h"
#include "core/memory/byte_vector.h"
#include "core/memory/secure_zero.h"
#include "qt/byte_arrays_p.h"
#include "qt/checked_rule_p.h"
#include "qt/decryption_p.h"
#include "qt/encryption_p.h"
#include "qt/file_io_p.h"
#include "qt/key_text_p.h"
#include "qt/passphrase_p.h"
#include "qt/paths_p.h"
#include "qt/utf8_text_p.h"

#include <QFileDevice>
#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace textdes {

// Why a passphrase and its options make no key, or Ok.
Status passphraseStatus(int keySize, const PassphraseOptions& options)
{
    // The checks run in order and the first that fails is the one told: a key size of 10 with 0
    // iterations gives KeyLength, not IterationCount.
    if (keySize != 8 && keySize != 16 && keySize != 24)
        return Status::KeyLength;
    // The count is judged for PBKDF2 alone, because the other derivation takes no count; 0
    // iterations pass there.
    if (options.derivation == Derivation::Pbkdf2 && options.iterations < 1)
        return Status::IterationCount;
    // An empty salt passes, since it asks for a fresh one. A salt of 5 bytes is refused when
    // salted is set and ignored when it is not, as PassphraseKey then drops it.
    if (options.salted && !options.salt.isEmpty() && options.salt.size() != 8)
        return Status::SaltLength;
    return Status::Ok;
}

// A passphrase and how to derive from it, cleared when the last key that
// shares it goes.
struct PassphraseKey {
    // Takes the bytes by value and moves them in, so that no second copy of the passphrase is left
    // behind here. An empty salt can mean "unsalted" or "a fresh one each time"; the salted flag
    // tells the two apart.
    PassphraseKey(ByteVector bytes, const PassphraseOptions& options)
        : passphrase(std::move(bytes))
        , derivation(options.derivation)
        , digest(digestAlgorithm(options.digest))
        , iterations(options.iterations)
        , salt(options.salted ? bytesOf(options.salt) : ByteVector())
        , salted(options.salted)
    {
    }
    // Not copyable: the wiper below is bound to this object's own vector, and a copy would also
    // duplicate the passphrase. Keys share one instance through KeyData instead.
    PassphraseKey(const PassphraseKey&) = delete;
    PassphraseKey& operator=(const PassphraseKey&) = delete;

    ByteVector passphrase;
    // Must stay declared after passphrase: members are destroyed in reverse order, so the wiper
    // goes while the vector still holds its memory.
    WipedOnExit<ByteVector> wipePassphrase{passphrase};
    Derivation derivation;
    QCryptographicHash::Algorithm digest;
    // Read by the PBKDF2 branch of derived() only, and at least 1 there, as passphraseStatus has
    // checked.
    int iterations;
    ByteVector salt; // the caller's, for every encryption; empty for a fresh one each time
    bool salted;     // false: no header, no salt

    // The derived key and IV, `size` bytes, which the caller clears.
    ByteVector derived(const ByteVector& withSalt, std::size_t size) const
    {
        // Both derivations give one run of bytes, the key's first and the IV's behind them; the
        // callers split it by the key size.
        return derivation == Derivation::Pbkdf2 ? pbkdf2(digest, passphrase, withSalt, iterations, size)
                                                : bytesToKey(digest, passphrase, withSalt, size);
    }
};

// What a Key holds, made once and shared by its copies; the bytes are
// cleared when the last copy goes.
struct KeyData {
    // Has to be written out, because declaring the copy constructor, even as deleted, suppresses
    // the implicit default constructor that make_shared needs.
    KeyData() = default;
    KeyData(const KeyData&) = delete;
    KeyData& operator=(const KeyData&) = delete;
    // Runs when the last shared_ptr lets go. A plain memset on memory about to die may be
    // optimised away, hence secureZero.
    ~KeyData()
    {
        secureZero(key, sizeof key);
        secureZero(iv, sizeof iv);
    }

    // Room for the longest key; only the first keySize bytes count. For a passphrase key, and for
    // one whose status is not Ok, key and iv stay zeros.
    unsigned char key[24] = {};
    unsigned char iv[8] = {};
    int keySize = 8; // 8, 16 or 24
    Status status = Status::Ok;
    // Null for a key given as bytes or text. That this pointer is set is the one mark of a
    // passphrase key, and what KeyAccess and isPassphrase go by.
    std::unique_ptr<const PassphraseKey> passphrase;
};

// The key's bytes as the steps take them, cleared when they go. A passphrase
// key's are derived with the salt, as many bytes as `openssl enc` derives
// for the cipher: the key's, and the IV's in CBC (ECB has none; its IV here
// is never read).
struct KeyAccess {
    // Both vectors are first filled from the stored bytes. For a passphrase key those are zeros,
    // which give the vectors the right sizes to be overwritten below.
    explicit KeyAccess(const Key& key, const ByteVector& salt = {}, ChainMode mode = ChainMode::CBC)
        : keyBytes(key.d->key, key.d->key + key.d->keySize)
        , ivBytes(key.d->iv, key.d->iv + sizeof key.d->iv)
    {
        // A fixed key is complete at this point; its salt and mode arguments have no effect.
        if (!key.d->passphrase)
            return;
        const PassphraseKey& passphrase = *key.d->passphrase;
        const auto keySize = static_cast<std::size_t>(key.d->keySize);
        // With a 24-byte key this is 24 + 8 = 32 bytes in CBC and 24 in ECB.
        const std::size_t size = keySize + (mode == ChainMode::CBC ? ivBytes.size() : 0);
        ByteVector derived = passphrase.derived(salt, size);
        const WipedOnExit wipeDerived(derived);
        std::copy_n(derived.begin(), keySize, keyBytes.begin());
        // For a 24-byte key in CBC, bytes 0 to 23 became the key and 24 to 31 become the IV. In
        // ECB the range is empty and ivBytes keeps its zeros.
        std::copy(derived.begin() + keySize, derived.end(), ivBytes.begin());
    }
    // Not copyable, as the wipers belong to this object's own vectors.
    KeyAccess(const KeyAccess&) = delete;
    KeyAccess& operator=(const KeyAccess&) = delete;

    ByteVector keyBytes;
    ByteVector ivBytes;
    // The wipers are declared after the vectors they clear, so they are destroyed first, before
    // the vectors free their memory.
    WipedOnExit<ByteVector> wipeKey{keyBytes};
    WipedOnExit<ByteVector> wipeIv{ivBytes};

    // With a status other than Ok the given bytes are not looked at and the key holds zeros, so an
    // operation has to test status() before it uses the key.
    static Key make(const ByteVector& key, const ByteVector& iv, Status status)
    {
        auto made = std::make_shared<KeyData>();
        made->status = status;
        if (status == Status::Ok) {
            // A longer key text counts as its first 24 bytes, as in the engine.
            const std::size_t keySize = std::min<std::size_t>(key.size() / 8, 3) * 8;
            // Rounds down to whole 8-byte parts and stops at three: 20 bytes give 16, and 30 give
            // 24. The cap also keeps the copy inside the 24-byte array.
            std::copy_n(key.begin(), keySize, made->key);
            // Reads exactly 8 bytes, so an Ok status promises an IV at least that long; anything
            // beyond is left out.
            std::copy_n(iv.begin(), sizeof made->iv, made->iv);
            made->keySize = static_cast<int>(keySize);
        }
        // The data is finished here. Key reads it without changing it afterwards, which is what
        // lets copies share it.
        return Key(std::move(made));
    }

    // For fromPassphrase, which fills the KeyData itself because it has no bytes to copy yet.
    static Key make(std::shared_ptr<const KeyData> data) { return Key(std::move(data)); }

    // Whether the key's ciphertexts begin with "Salted__" and the salt.
    static bool salted(const Key& key) { return key.d->passphrase && key.d->passphrase->salted; }
    // The salt the caller gave for every encryption, or nothing.
    static const ByteVector& givenSalt(const Key& key) { return key.d->passphrase->salt; }
};

namespace {

// The overloads below all end here. Result is named by the caller, as it cannot be deduced; it
// needs a status and an errorString, and its other members keep their defaults.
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
    // A step that gave no detail gets the bare words, without a trailing colon.
    const QString text = statusText(outcome.status);
    return failure<Result>(outcome.status,
                           outcome.detail.isEmpty() ? text : text + QStringLiteral(": ") + outcome.detail);
}

// Takes the result by value and returns it, so that a failure can be built and given its side in
// one expression.
FileResult withSide(FileResult result, Side side)
{
    result.side = side;
    return result;
}

template <typename Result>
Result failure(Status status)
{
    return failure<Result>(status, statusText(status));
}

// Call it only once key.status() is known not to be Ok; with Ok it would return a result that
// reads as success.
template <typename Result>
Result keyFailure(const Key& key)
{
    return failure<Result>(key.status(), statusText(key.status()));
}

// A file step's failure in words that name the file at fault.
FileResult reported(const Outcome<>& outcome, const QString& inPath, const QString& outPath)
{
    // A failure that names a side is told by its path and the step's own detail, without the
    // status words. The two-argument arg() fills both places in one pass, so a path that itself
    // contains "%2" is not taken for a placeholder.
    switch (outcome.side) {
    case Side::Input:
        return withSide(failure<FileResult>(outcome.status,
                                            QStringLiteral("cannot read %1: %2").arg(inPath, outcome.detail)),
                        Side::Input);
    case Side::Output:
        return withSide(
            failure<FileResult>(outcome.status,
                                QStringLiteral("cannot write %1: %2").arg(outPath, outcome.detail)),
            Side::Output);
    // No side was at fault, so the status decides the words below.
    case Side::None:
        break;
    }
    // The step names no side here, yet the cause lies in the input's length, so the message adds
    // the input's path.
    if (outcome.status == Status::PlaintextNotWholeBlocks)
        return failure<FileResult>(outcome.status,
                                   QStringLiteral("cannot encrypt %1: %2: %3")
                                       .arg(inPath, statusText(outcome.status), outcome.detail));
    // A stop is told in the status words alone; any detail is dropped.
    if (outcome.status == Status::Cancelled)
        return failure<FileResult>(outcome.status, statusText(outcome.status));
    // What is left concerns the content or the key, and gets the status words and detail without a
    // path.
    return failure<FileResult>(outcome);
}

// The callers use this before a file is opened, so the input is untouched when it is returned.
FileResult outputIsInput(const QString& outPath, const QString& inPath)
{
    return withSide(
        failure<FileResult>(Status::OutputIsInput,
                            QStringLiteral("cannot write %1: it is the input file %2").arg(outPath, inPath)),
        Side::Output);
}

// A device's name in messages: a file's, or what it is.
QString nameOf(const QIODevice& device, const char* otherwise)
{
    // The cast gives null for a device that is no file, such as a buffer or a socket. A file
    // opened from a handle has an empty name and also gets the fallback.
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file != nullptr && !file->fileName().isEmpty() ? file->fileName() : QString::fromLatin1(otherwise);
}

// Makes a copy; the vector keeps its bytes, and clearing them, where they are secret, is left to
// its owner.
QByteArray byteArrayOf(const ByteVector& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Plaintext bytes the caller now holds in a byte array of its own.
QByteArray handedOver(ByteVector& plaintext)
{
    // The copy must come before the clearing. Afterwards the vector keeps its size but holds
    // zeros, so it must not be read as plaintext again.
    QByteArray bytes = byteArrayOf(plaintext);
    secureZero(plaintext.data(), plaintext.size());
    return bytes;
}

CipherOptions cipherOptions(const Options& options)
{
    // A mode other than ECB becomes CBC, and a padding value without a case leaves the scheme at
    // the default CipherOptions starts with.
    CipherOptions chosen;
    chosen.mode = options.mode == Mode::ECB ? ChainMode::ECB : ChainMode::CBC;
    switch (options.padding) {
    case Padding::PKCS5:
        chosen.scheme = PaddingScheme::PKCS5Padding;
        break;
    case Padding::X923:
        chosen.scheme = PaddingScheme::X923Padding;
        break;
    case Padding::ISO10126:
        chosen.scheme = PaddingScheme::ISO10126Padding;
        break;
    case Padding::Zero:
        chosen.scheme = PaddingScheme::ZeroPadding;
        break;
    case Padding::Bit:
        chosen.scheme = PaddingScheme::BitPadding;
        break;
    case Padding::None:
        chosen.scheme = PaddingScheme::NoPadding;
        break;
    }
    return chosen;
}

TextEncoding textEncoding(Encoding encoding)
{
    // Base64 leaves the switch for the final return, which also catches a value outside the enum,
    // so each path returns an encoding.
    switch (encoding) {
    case Encoding::Base64:
        break;
    case Encoding::Base64Lines:
        return TextEncoding::Base64Lines;
    case Encoding::Base64Url:
        return TextEncoding::Base64Url;
    case Encoding::Hex:
        return TextEncoding::Hex;
    case Encoding::Raw:
        return TextEncoding::Raw;
    }
    return TextEncoding::Base64;
}

// A salted passphrase's ciphertext goes behind "Salted__" and its salt: the
// caller's, or a fresh one.
void saltedHeader(const Key& key, ByteVector& salt, ByteVector& header)
{
    // Without a salt both vectors stay as they came, empty, and an empty header puts nothing
    // before the ciphertext. The test also guards givenSalt, which follows the passphrase pointer
    // without checking it.
    if (KeyAccess::salted(key)) {
        // This one salt has to serve both the header and the key derivation: decryption reads it
        // back from the header to derive the same key.
        salt = KeyAccess::givenSalt(key).empty() ? freshSalt() : KeyAccess::givenSalt(key);
        header.assign(saltedMagic, saltedMagic + saltedMagicSize);
        header.insert(header.end(), salt.begin(), salt.end());
    }
}

// The encoded ciphertext, checked before the plaintext is copied.
BytesResult encrypted(const Key& key, const QByteArray& plaintext, const Options& options)
{
    // Tested before anything else, because a failed key holds zeros that would otherwise encrypt
    // without complaint.
    if (key.status() != Status::Ok)
        return keyFailure<BytesResult>(key);
    const CipherOptions chosen = cipherOptions(options);
    const TextEncoding encoding = textEncoding(options.encoding);
    // Counted from the constants, as the header itself is made only after the size check: 8 bytes
    // of "Salted__" and 8 of salt make 16.
    const std::size_t headerSize = KeyAccess::salted(key) ? saltedMagicSize + saltSize : 0;
    const Outcome<> fits
        = checkedEncryptionFits(static_cast<std::size_t>(plaintext.size()), chosen, headerSize, encoding);
    if (!fits.ok())
        return failure<BytesResult>(fits);
    ByteVector salt;
    ByteVector header;
    // Must run before KeyAccess is built, which derives from the salt chosen here. With the two
    // swapped, a salted passphrase's key would come from an empty salt and not match the header.
    saltedHeader(key, salt, header);
    const KeyAccess access(key, salt, chosen.mode);
    const ByteVector encoded
        = encryptChecked(access.keyBytes, access.ivBytes, bytesOf(plaintext), chosen, header, encoding);
    return {byteArrayOf(encoded), Status::Ok, QString()};
}

TextResult encryptedText(const Key& key, const QByteArray& plaintext, const Options& options)
{
    // Checked before the key, so a call wrong in both ways gets EncodingNotText here, while
    // decryptedText tells the key's failure first.
    if (options.encoding == Encoding::Raw)
        return failure<TextResult>(Status::EncodingNotText);
    BytesResult encoded = encrypted(key, plaintext, options);
    if (!encoded)
        return failure<TextResult>(encoded.status, encoded.errorString);
    // The text encodings use ASCII characters only, so each byte becomes one character.
    return {QString::fromLatin1(encoded.bytes), Status::Ok, QString()};
}

// A plaintext, or why there is none.
struct Plaintext {
    // To be used only when report says success; the failure paths leave it empty.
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
    // An empty ciphertext skips the header check and is dealt with below, where the padding
    // decides which failure fits.
    if (salted && !ciphertext.empty()) {
        constexpr std::size_t headerSize = saltedMagicSize + saltSize;
        // The length is tested first so that memcmp and the salt's copy stay inside the data.
        // "Salted__" alone, 8 bytes, is refused because the salt is missing.
        if (ciphertext.size() < headerSize
            || std::memcmp(ciphertext.data(), saltedMagic, saltedMagicSize) != 0)
            return {{}, failure<FileResult>(Status::NotSalted)};
        // The salt is copied out before the erase, which shifts the ciphertext to the front and
        // overwrites it.
        salt.assign(ciphertext.begin() + saltedMagicSize, ciphertext.begin() + headerSize);
        ciphertext.erase(ciphertext.begin(), ciphertext.begin() + headerSize);
    }
    // An empty salt proves the ciphertext was empty, as the block above either sets 8 bytes or
    // returns. Without padding or with zero padding an empty plaintext makes no blocks, so only
    // the header is lacking: NotSalted. The other schemes add at least one byte of padding, so
    // nothing at all is EmptyCiphertext.
    if (salted && salt.empty()) // no ciphertext at all
        return {{},
                failure<FileResult>(chosen.scheme == PaddingScheme::NoPadding
                                            || chosen.scheme == PaddingScheme::ZeroPadding
                                        ? Status::NotSalted
                                        : Status::EmptyCiphertext)};
    // For an unsalted passphrase the salt is empty here and the key is derived without one; a
    // fixed key ignores it.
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
    // The "Salted__" beginning is accepted only for a key that expects it; a fixed key and an
    // unsalted passphrase both have it refused.
    Outcome<ByteVector> ciphertext = decodeChecked(
        text.constData(), static_cast<std::size_t>(text.size()),
        KeyAccess::salted(key) ? Salted::Accepted : Salted::Refused, textEncoding(options.encoding));
    // Swapping with an empty temporary drops this reference at once. The memory is freed only if
    // no one else shares it: the UTF-8 copy from decryptedText goes, a caller's own raw array
    // stays.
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
    return decryptedBase64(key, ciphertext.trimmed().toUtf8(), options);
}

// A ciphertext's bytes: raw, or a text's, trimmed as a text is.
Plaintext decryptedBytes(const Key& key, const QByteArray& ciphertext, const Options& options)
{
    if (key.status() != Status::Ok)
        return {{}, keyFailure<FileResult>(key)};
    // Raw bytes are not trimmed, since a ciphertext may well begin or end with a byte that equals
    // a space or a newline.
    return decryptedBase64(key, options.encoding == Encoding::Raw ? ciphertext : ciphertext.trimmed(),
                           options);
}

// What a ciphertext is deciphered with: the key's bytes, or a
// passphrase's derived from the salt the ciphertext begins with.
DecryptionKey decryptionKey(const Key& key, const KeyAccess& access, ChainMode mode)
{
    DecryptionKey chosen;
    // Built from pointers into access, so access has to outlive the decryption that uses the
    // result.
    chosen.fixed = {access.keyBytes.data(), access.keyBytes.size(), access.ivBytes.data()};
    if (KeyAccess::salted(key)) {
        // A salt is known only once the input's beginning has been read, so the derivation is
        // handed on as a function. It holds key by reference, which must therefore stay alive as
        // long; mode is copied.
        chosen.fromSalt = [&key, mode](const ByteVector& salt, ByteVector& keyBytes, ByteVector& ivBytes) {
            // Cleared when the call ends; the copies given to keyBytes and ivBytes are the
            // receiver's to clear.
            const KeyAccess derived(key, salt, mode);
            keyBytes = derived.keyBytes;
            ivBytes = derived.ivBytes;
        };
    }
    return chosen;
}

// Encrypts from a source into a sink, a passphrase's salt before the text.
Outcome<> encryptedInPieces(const Key& key, Source& in, Sink& out, const Options& options,
                            const FileOptions& fileOptions)
{
    const CipherOptions chosen = cipherOptions(options);
    ByteVector salt;
    ByteVector header;
    // As in encrypted(), the salt has to be chosen before the key is derived from it.
    saltedHeader(key, salt, header);
    const KeyAccess access(key, salt, chosen.mode);
    return encryptInPieces({access.keyBytes.data(), access.keyBytes.size(), access.ivBytes.data()}, in, out,
                           chosen, PaddingRule::Checked, header, fileOptions.progress,
                           textEncoding(options.encoding));
}

Outcome<> decryptedInPieces(const Key& key, Source& in, Sink& out, const Options& options,
                            const FileOptions& fileOptions)
{
    const CipherOptions chosen = cipherOptions(options);
    // No salt is known yet. For a fixed key or an unsalted passphrase these are the bytes to
    // decipher with; a salted one gets its own through fromSalt.
    const KeyAccess access(key, {}, chosen.mode);
    return decryptInPieces(decryptionKey(key, access, chosen.mode), in, out, chosen, fileOptions.progress,
                           textEncoding(options.encoding));
}

using Step = Outcome<> (*)(const Key&, Source&, Sink&, const Options&, const FileOptions&);

// A file operation: the input opened, then the output. An output that
// cannot be opened is told once the input has been read through, as a
// reading of the whole input first would tell it; one that the rules
// refuse (a dangling link, other names) at once. The save file replaces
// the output only once the step succeeded; in place, the input is closed
// first, which Windows asks. Into a device or a held descriptor, a
// decryption is checked whole before any plaintext goes out.
FileResult fileOperation(Step step, const Key& key, const QString& inPath, const QString& outPath,
                         const Options& options, const FileOptions& fileOptions, bool checkedFirst)
{
    FileReader reader(inPath);
    // The input is opened first, so when both paths are bad the input's failure is the one told,
    // and the output is not touched.
    if (const Outcome<> opened = reader.open(); !opened.ok())
        return reported(opened, inPath, outPath);
    FileWriter writer(outPath, {fileOptions.links, inPath});
    const Outcome<> opened = writer.open();
    // Only OutputNotWritable is put off; DanglingLink or MultipleLinks, for example, returns here
    // before any input is processed.
    if (!opened.ok() && opened.status != Status::OutputNotWritable)
        return reported(opened, inPath, outPath);
    // The detour through memory is for decryption into an output that cannot be swapped in at the
    // end. Encryption passes false for checkedFirst and streams in every case.
    if (opened.ok() && checkedFirst && !writer.replaces()) {
        MemorySink plaintext(reader.size());
        // Bad padding shows only at the last block; as the plaintext is still in memory then, a
        // failure leaves the output without any of it.
        if (const Outcome<> done = step(key, reader, plaintext, options, fileOptions); !done.ok())
            return reported(done, inPath, outPath);
        QByteArray bytes = plaintext.take();
        const WipedOnExit wipeBytes(bytes);
        if (const Outcome<> written = writer.write(bytes.constData(), bytes.size()); !written.ok())
            return reported(written, inPath, outPath);
        // No commit here: this output is written directly, and no save file waits to replace it.
        return {};
    }
    DiscardingSink nowhere;
    // When the output did not open, the step still runs and its result is thrown away, so a
    // failure of the input is told before the output's. The cast gives both branches the common
    // type Sink, which the conditional needs.
    Sink& sink = opened.ok() ? static_cast<Sink&>(writer) : nowhere;
    if (const Outcome<> done = step(key, reader, sink, options, fileOptions); !done.ok())
        return reported(done, inPath, outPath);
    // The input proved good, so the output failure held back above is told now, and nothing is
    // committed.
    if (!opened.ok())
        return reported(opened, inPath, outPath);
    reader.close();
    if (const Outcome<> committed = writer.commit(); !committed.ok())
        return reported(committed, inPath, outPath);
    return {};
}

// A stream operation on the caller's devices, whose file buffer is
// flushed at the end so that its failure is told.
FileResult streamOperation(Step step, const Key& key, QIODevice& in, QIODevice& out, const Options& options,
                           const FileOptions& fileOptions)
{
    if (key.status() != Status::Ok)
        return keyFailure<FileResult>(key);
    const QString inName = nameOf(in, "the input");
    // These names stand where fileOperation has paths, so reported() can word failures of devices
    // too.
    const QString outName = nameOf(out, "the output");
    DeviceReader reader(in);
    DeviceWriter writer(out);
    // The step writes straight to the caller's device, so on a failure or a stop the device may
    // already hold part of the result.
    if (const Outcome<> done = step(key, reader, writer, options, fileOptions); !done.ok())
        return reported(done, inName, outName);
    if (const Outcome<> flushed = writer.flush(); !flushed.ok())
        return reported(flushed, inName, outName);
    return {};
}

// Carries over the status and the words; the side is not passed on.
template <typename Result>
Result failure(const FileResult& report)
{
    return failure<Result>(report.status, report.errorString);
}

} // namespace

Key Key::fromText(const QString& key, const QString& iv)
{
    // Both buffers are temporary copies, cleared on return once make() has taken what it needs.
    ByteVector keyBuffer = keyBytes(key);
    const WipedOnExit wipeKey(keyBuffer);
    ByteVector ivBuffer = keyBytes(iv);
    const WipedOnExit wipeIv(ivBuffer);
    // The status is Ok whatever the texts' lengths: a text key is fitted to a length rather than
    // refused, unlike the bytes in fromBytes.
    return KeyAccess::make(keyBuffer, ivBuffer, Status::Ok);
}

Key Key::fromBytes(const QByteArray& key, const QByteArray& iv)
{
    const qsizetype keySize = key.size();
    // The key is judged before the IV, so a 10-byte key with a 5-byte IV gives KeyLength. Lengths
    // are exact here, with no cutting: 30 bytes are refused.
    const Status status = keySize != 8 && keySize != 16 && keySize != 24 ? Status::KeyLength
        : iv.size() != 8                                                 ? Status::IvLength
                                                                         : Status::Ok;
    ByteVector keyBytes = bytesOf(key);
    const WipedOnExit wipeKey(keyBytes);
    ByteVector ivBytes = bytesOf(iv);
    const WipedOnExit wipeIv(ivBytes);
    return KeyAccess::make(keyBytes, ivBytes, status);
}

Key Key::fromPassphrase(const QByteArray& passphrase, int keySize, const PassphraseOptions& options)
{
    auto made = std::make_shared<KeyData>();
    made->status = passphraseStatus(keySize, options);
    // On a failure the passphrase is not stored at all; the key carries just its status, and
    // isPassphrase() says false.
    if (made->status == Status::Ok) {
        made->keySize = keySize;
        // Nothing is derived yet, as the salt may differ with each operation. The cost of the
        // iterations is therefore paid when the key is used, once for each KeyAccess made, not
        // here.
        made->passphrase = std::make_unique<const PassphraseKey>(bytesOf(passphrase), options);
    }
    return KeyAccess::make(std::move(made));
}

// Copies share one KeyData, so copying a key duplicates no secret bytes.
Key::Key(const Key& other) noexcept = default;
Key& Key::operator=(const Key& other) noexcept = default;
Key::~Key() = default;

Status Key::status() const noexcept
{
    return d->status;
}

bool Key::isPassphrase() const noexcept
{
    return d->passphrase != nullptr;
}

// Callers put a colon and a detail behind these words, so they end without a full stop.
QString statusText(Status status)
{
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
    case Status::PlaintextNotWholeBlocks:
        return QStringLiteral("without padding, the plaintext must be a whole number of 8-byte blocks");
    case Status::NotSalted:
        return QStringLiteral("the ciphertext does not begin with \"Salted__\" and a salt: it was not "
                              "made with a passphrase");
    case Status::IterationCount:
        return QStringLiteral("PBKDF2 takes 1 iteration or more");
    case Status::Cancelled:
        return QStringLiteral("stopped before the end");
    case Status::MultipleLinks:
        return QStringLiteral("the file has other names (hard links), which would keep its old contents");
    case Status::EmptyCiphertext:
        return QStringLiteral("the ciphertext is empty: no encryption with padding makes that");
    case Status::DanglingLink:
        return QStringLiteral("the output is a symbolic link to nothing");
    case Status::EncodingNotText:
        return QStringLiteral("raw bytes are no text: a text operation takes a text encoding");
    case Status::NotHex:
        return QStringLiteral("the ciphertext is not hex");
    case Status::SaltLength:
        return QStringLiteral("the salt is not 8 bytes long");
    }
    // A value with no case above is told by its number.
    return QStringLiteral("unknown status %1").arg(static_cast<int>(status));
}

DerivedKey deriveKey(const QByteArray& passphrase, int keySize, const PassphraseOptions& options)
{
    DerivedKey result;
    result.status = passphraseStatus(keySize, options);
    if (result.status != Status::Ok) {
        // The key, IV and salt stay empty on this path.
        result.errorString = statusText(result.status);
        return result;
    }
    // Lives for this call only, and its copy of the passphrase is cleared on return.
    const PassphraseKey derivation(bytesOf(passphrase), options);
    ByteVector salt;
    // Unsalted options leave the salt empty, and result.salt with it.
    if (options.salted)
        salt = derivation.salt.empty() ? freshSalt() : derivation.salt;
    constexpr int ivSize = 8;
    // There is no mode to go by here, so the IV's 8 bytes are always derived: a 16-byte key takes
    // 24 bytes in all.
    const auto size = static_cast<std::size_t>(keySize + ivSize);
    ByteVector derived = derivation.derived(salt, size);
    const WipedOnExit wipeDerived(derived);
    // Returned because a fresh salt is known nowhere else, and without it the same key cannot be
    // derived again.
    result.salt = byteArrayOf(salt);
    // The split matches KeyAccess: the key first, the IV right behind it. These copies are the
    // caller's to clear.
    result.key = QByteArray(reinterpret_cast<const char*>(derived.data()), keySize);
    result.iv = QByteArray(reinterpret_cast<const char*>(derived.data()) + keySize, ivSize);
    return result;
}

TextResult encryptText(const Key& key, const QString& plaintext, const Options& options)
{
    // The text is encrypted as UTF-8, which is what decryptText expects to find again.
    return encryptedText(key, plaintext.toUtf8(), options);
}

TextResult encryptBytes(const Key& key, const QByteArray& plaintext, const Options& options)
{
    return encryptedText(key, plaintext, options);
}

BytesResult encryptToBytes(const Key& key, const QByteArray& plaintext, const Options& options)
{
    // Unlike the text functions, this takes Encoding::Raw as well, since the result is bytes.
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
    // The plaintext is returned without a look at its content; decryptText is the one that insists
    // on UTF-8.
    return {handedOver(plaintext.bytes), Status::Ok, QString()};
}

TextResult decryptText(const Key& key, const QString& ciphertext, const Options& options)
{
    Plaintext plaintext = decryptedText(key, ciphertext, options);
    if (!plaintext.report)
        return failure<TextResult>(plaintext.report);
    // The strict reading gives nothing for malformed UTF-8 instead of putting replacement
    // characters in, so altered text is not passed off as the plaintext.
    std::optional<QString> text
        = strictTextOfUtf8(reinterpret_cast<const char*>(plaintext.bytes.data()), plaintext.bytes.size());
    // Cleared before the test, so the bytes are gone whether or not they were text.
    secureZero(plaintext.bytes.data(), plaintext.bytes.size());
    if (!text)
        return failure<TextResult>(Status::NotUtf8, statusText(Status::NotUtf8));
    return {std::move(*text), Status::Ok, QString()};
}

FileResult encryptFile(const Key& key, const QString& inPath, const QString& outPath, const Options& options,
                       const FileOptions& fileOptions)
{
    if (key.status() != Status::Ok)
        return keyFailure<FileResult>(key);
    // Two names for one file are refused here; encrypting in place has its own overload, which
    // takes a single path.
    if (sameFile(inPath, outPath))
        return outputIsInput(outPath, inPath);
    return fileOperation(encryptedInPieces, key, inPath, outPath, options, fileOptions, false);
}

FileResult encryptFile(const Key& key, const QString& path, const Options& options,
                       const FileOptions& fileOptions)
{
    if (key.status() != Status::Ok)
        return keyFailure<FileResult>(key);
    // In place means the finished save file takes the path's name, which a pipe, a device or a
    // held descriptor does not allow.
    if (isStream(path) || heldDescriptor(path))
        return withSide(
            failure<FileResult>(Status::OutputIsInput,
                                QStringLiteral("cannot write %1 in place: it is no regular file").arg(path)),
            Side::Output);
    // The same path serves as input and output; the reader is closed before the commit, so the old
    // content stays readable until the step is done.
    return fileOperation(encryptedInPieces, key, path, path, options, fileOptions, false);
}

FileResult decryptFile(const Key& key, const QString& inPath, const QString& outPath, const Options& options,
                       const FileOptions& fileOptions)
{
    if (key.status() != Status::Ok)
        return keyFailure<FileResult>(key);
    if (sameFile(inPath, outPath))
        return outputIsInput(outPath, inPath);
    // The true asks for the check in memory before plaintext goes to an output that cannot be
    // replaced as a whole.
    return fileOperation(decryptedInPieces, key, inPath, outPath, options, fileOptions, true);
}

BytesResult decryptFile(const Key& key, const QString& inPath, const Options& options,
                        const FileOptions& fileOptions)
{
    if (key.status() != Status::Ok)
        return keyFailure<BytesResult>(key);
    FileReader reader(inPath);
    if (const Outcome<> opened = reader.open(); !opened.ok())
        return failure<BytesResult>(reported(opened, inPath, QString()));
    // Tested before the sink is made, since the sink is given the input's size and would hold the
    // whole plaintext.
    if (reader.size() > maximumInMemory)
        return failure<BytesResult>(reported(
            Outcome<>::inputFailed(Status::InputTooLarge, QStringLiteral("too large to hold in memory")),
            inPath, QString()));
    MemorySink plaintext(reader.size());
    // On a failure what the sink has gathered is not returned; the result carries only the status
    // and words.
    if (const Outcome<> done = decryptedInPieces(key, reader, plaintext, options, fileOptions); !done.ok())
        return failure<BytesResult>(reported(done, inPath, QString()));
    return {plaintext.take(), Status::Ok, QString()};
}

FileResult encryptStream(const Key& key, QIODevice& in, QIODevice& out, const Options& options,
                         const FileOptions& fileOptions)
{
    // The same step as encryptFile uses, so a stream and a file are encrypted by one path.
    return streamOperation(encryptedInPieces, key, in, out, options, fileOptions);
}

FileResult decryptStream(const Key& key, QIODevice& in, QIODevice& out, const Options& options,
                         const FileOptions& fileOptions)
{
    return streamOperation(decryptedInPieces, key, in, out, options, fileOptions);
}

} // namespace textdes
