// SPDX-License-Identifier: MIT

#pragma once

/// @file
/// The reporting API: the DES class's operations, byte for byte the same
/// ciphertexts, with results that say what went wrong.
///
/// Every result carries a Status and, when it is not Ok, an errorString for
/// a person (naming the path for a file). Nothing here throws of its own;
/// std::bad_alloc passes through with every buffer released. A plaintext
/// whose Base64 form would pass 2 GiB, where the DES class lets
/// std::length_error out, gives Status::InputTooLarge here, as does a file
/// too large to hold for an operation that reads it whole.
///
/// The padding check is not authentication. About one wrong key in 256 gives
/// well-formed padding by chance (and so other bytes with Status::Ok), and a
/// program that tells a remote party whether padding was bad hands it a
/// padding oracle: CBC without a MAC then lets it decrypt the text block by
/// block. Statuses are for local callers and logs, never for the other side
/// of a connection.
///
/// Texts given as QString must be valid UTF-16: a lone surrogate (a high one
/// not followed by a low one, or a low one on its own) has no bytes of its
/// own, so the key and IV texts of Key::fromText, the plaintext of
/// encryptText and the ciphertext of decryptBytes and decryptText that hold
/// one are refused with Status::NotUtf16, whose errorString names the text
/// and the character (counted from 1, a surrogate pair as one). The DES
/// class takes such texts as Qt 5 writes them instead (see des.h).
///
/// @code
/// const textdes::Key key = textdes::Key::fromText("8bytekey", "initvect");
/// const textdes::TextResult sealed = textdes::encryptText(key, "Hello"); // sealed.text: "8SoGNgjKSVI="
/// const textdes::TextResult opened = textdes::decryptText(key, sealed.text);
/// if (!opened)
///     qWarning() << opened.errorString; // a wrong key: "bad decrypt: ..."
/// @endcode

#include <textdes/options.h>
#include <textdes/status.h>
#include <textdes/textdes_export.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <memory>
#include <utility>

class QIODevice;

/// The reporting API: keys, options, results and the operations on them.
namespace textdes {

struct KeyAccess;
struct KeyData;

/// A key and an IV. Their bytes are cleared when the last copy goes.
///
/// A key's data lies behind one private pointer and is never changed once
/// made, so copies share it; fields can be added to it without changing the
/// class's size or layout.
class TEXTDES_EXPORT Key {
public:
    /// As the DES class takes them: the local 8-bit form of each text, as many
    /// bytes as it has UTF-16 code units, zero bytes after them up to 8. A key
    /// of 8 to 15 units is single DES on its first 8 bytes, 16 to 23 two-key
    /// Triple-DES, 24 or more three-key Triple-DES; the IV's first 8 bytes
    /// start the chain. Usable unless a text holds a lone surrogate: then its
    /// status() is NotUtf16, which every operation reports, its errorString
    /// naming the key or the IV and the character.
    [[nodiscard]] static Key fromText(const QString& key, const QString& iv);

    /// Raw bytes, the way `openssl enc -K ... -iv ...` takes them in hex: a key
    /// of 8 (DES), 16 (two-key) or 24 bytes (three-key Triple-DES) and an IV of
    /// 8. Other lengths give a key whose status() is KeyLength or IvLength,
    /// which every operation then reports.
    /// @code
    /// // openssl enc -des-cbc -K 38627974656b6579 -iv 696e697476656374 -a -A
    /// const textdes::Key key = textdes::Key::fromBytes(QByteArray::fromHex("38627974656b6579"),
    ///                                                  QByteArray::fromHex("696e697476656374"));
    /// @endcode
    [[nodiscard]] static Key fromBytes(const QByteArray& key, const QByteArray& iv);

    /// A passphrase's bytes, for OpenSSL's passphrase format: "Salted__", an
    /// 8-byte salt, then the ciphertext, with the key (8, 16 or 24 bytes:
    /// des, des-ede or des-ede3) and the IV derived from the passphrase and
    /// the salt as `openssl enc` derives them. Encryption draws a fresh salt
    /// from the system's random source each time; decryption takes the salt
    /// from the ciphertext (NotSalted without one), and a wrong passphrase
    /// gives BadPadding as a wrong key does. Another keySize gives KeyLength,
    /// PBKDF2 with fewer than 1 iteration IterationCount. PBKDF2 with 10000
    /// iterations costs some milliseconds a call.
    /// @code
    /// // openssl enc -d -des-ede3-cbc -pbkdf2 -pass pass:secret -a -A decrypts it
    /// const textdes::Key key = textdes::Key::fromPassphrase("secret", 24);
    /// const textdes::TextResult sealed = textdes::encryptText(key, "Hello"); // "U2FsdGVkX1..."
    /// @endcode
    [[nodiscard]] static Key fromPassphrase(const QByteArray& passphrase, int keySize = 8,
                                            const PassphraseOptions& options = PassphraseOptions());

    /// A copy, which shares the other's bytes.
    Key(const Key& other) noexcept;
    /// Makes this key a copy of `other`; the bytes it held are cleared if no
    /// other copy holds them.
    Key& operator=(const Key& other) noexcept;
    /// Clears the key's bytes when no other copy holds them.
    ~Key();

    /// Ok, or why every operation with this key fails: KeyLength, IvLength,
    /// IterationCount, SaltLength or NotUtf16.
    [[nodiscard]] Status status() const noexcept;
    /// Whether the key was made of a passphrase (fromPassphrase).
    [[nodiscard]] bool isPassphrase() const noexcept;

private:
    // Inline, so that the library exports it neither on ELF nor in a DLL.
    explicit Key(std::shared_ptr<const KeyData> data) noexcept
        : d(std::move(data))
    {
    }
    friend struct KeyAccess;

    std::shared_ptr<const KeyData> d; // never null, never changed; shared by copies
};

/// The result of an operation that gives text, in the manner of
/// QByteArray::FromBase64Result: the value, the status and a test for success.
struct TextResult {
    QString text;                        ///< the ciphertext or the plaintext; empty unless Ok
    Status status = Status::Ok;          ///< Ok, or what kept the operation from its result
    QString errorString;                 ///< for a person, when the status is not Ok
    std::shared_ptr<void> reserved = {}; ///< room for fields of a later 0.x (docs/abi.md); leave it empty
    /// Whether the status is Ok.
    explicit operator bool() const noexcept { return status == Status::Ok; }
};

/// The result of an operation that gives bytes, as TextResult.
struct BytesResult {
    QByteArray bytes;                    ///< the plaintext's bytes; empty unless Ok
    Status status = Status::Ok;          ///< Ok, or what kept the operation from its result
    QString errorString;                 ///< for a person, naming the path for a file
    std::shared_ptr<void> reserved = {}; ///< room for fields of a later 0.x (docs/abi.md); leave it empty
    /// Whether the status is Ok.
    explicit operator bool() const noexcept { return status == Status::Ok; }
};

/// The salt, key and IV a passphrase gives, as `openssl enc -P` prints them.
struct DerivedKey {
    QByteArray salt;                     ///< the salt given, or the fresh one drawn; empty without salt
    QByteArray key;                      ///< keySize bytes
    QByteArray iv;                       ///< 8 bytes (ECB reads none)
    Status status = Status::Ok;          ///< Ok, KeyLength, IterationCount or SaltLength
    QString errorString;                 ///< for a person, when the status is not Ok
    std::shared_ptr<void> reserved = {}; ///< room for fields of a later 0.x (docs/abi.md); leave it empty
    /// Whether the status is Ok.
    explicit operator bool() const noexcept { return status == Status::Ok; }
};

/// The result of an operation that writes a file, as TextResult.
struct FileResult {
    Status status = Status::Ok;          ///< Ok, or what kept the operation from its result
    QString errorString;                 ///< for a person, naming the path
    Side side = Side::None;              ///< which file failed, if a file did
    std::shared_ptr<void> reserved = {}; ///< room for fields of a later 0.x (docs/abi.md); leave it empty
    /// Whether the status is Ok.
    explicit operator bool() const noexcept { return status == Status::Ok; }
};

/// The salt, key and IV that Key::fromPassphrase(passphrase, keySize,
/// options) encrypts with: the salt given in `options`, or a fresh one drawn
/// here (none without salt), then the key's keySize bytes and the IV's 8 as
/// `openssl enc -P` prints them. The salt can then be passed back in
/// PassphraseOptions::salt to encrypt with these very bytes.
[[nodiscard]] TEXTDES_EXPORT DerivedKey deriveKey(const QByteArray& passphrase, int keySize = 8,
                                                  const PassphraseOptions& options = PassphraseOptions());

/// The Base64 ciphertext (one line, "=" padding) of the text's UTF-8 bytes,
/// or the ciphertext in options.encoding (EncodingNotText for Raw); NotUtf16
/// for a text with a lone surrogate, which DES::DESEncrypt writes as "?".
/// The empty plaintext gives the one block of padding that OpenSSL and Java
/// write for it, unlike DES::DESEncrypt.
///
/// Every operation takes the mode and the padding last (see Options).
[[nodiscard]] TEXTDES_EXPORT TextResult encryptText(const Key& key, const QString& plaintext,
                                                    const Options& options = {});
/// The Base64 ciphertext of the bytes, as encryptText makes it of a text's.
[[nodiscard]] TEXTDES_EXPORT TextResult encryptBytes(const Key& key, const QByteArray& plaintext,
                                                     const Options& options = {});
/// The ciphertext of the bytes in options.encoding, as bytes: the raw
/// ciphertext for Encoding::Raw (with a passphrase "Salted__", the salt, then
/// the ciphertext, as `openssl enc` writes without -a), the text's ASCII
/// bytes for the others.
[[nodiscard]] TEXTDES_EXPORT BytesResult encryptToBytes(const Key& key, const QByteArray& plaintext,
                                                        const Options& options = {});

/// The plaintext of a Base64 ciphertext, or one in options.encoding
/// (EncodingNotText for Raw), read strictly: white space around it
/// is ignored and line breaks between its characters are (as `openssl enc -a`
/// and MIME wrap lines; between the two closing "=" too), but nothing else
/// outside the alphabet, "=" only closing the text, and no bits set past the
/// data. An empty or blank
/// ciphertext gives EmptyCiphertext under a padding that adds bytes (no
/// encryption makes it), the empty plaintext without padding.
[[nodiscard]] TEXTDES_EXPORT BytesResult decryptBytes(const Key& key, const QString& ciphertext,
                                                      const Options& options = {});
/// The plaintext of a ciphertext held as bytes in options.encoding: raw
/// bytes for Encoding::Raw, a text's bytes for the others, read as
/// decryptBytes reads the text.
[[nodiscard]] TEXTDES_EXPORT BytesResult decryptFromBytes(const Key& key, const QByteArray& ciphertext,
                                                          const Options& options = {});
/// The plaintext as decryptBytes reads it, which must be UTF-8 (NotUtf8
/// otherwise); a leading U+FEFF is kept as a character.
[[nodiscard]] TEXTDES_EXPORT TextResult decryptText(const Key& key, const QString& ciphertext,
                                                    const Options& options = {});

/// Many texts under one key: each element is its own text, encrypted as
/// encryptText encrypts it (its own CBC chain from the key's IV, or ECB), and
/// its result is the one encryptText gives for it, text, status and
/// errorString alike. One result per element, in order; an empty list gives
/// an empty one. A key whose status() is not Ok gives its failure for every
/// element, as encryptText does.
///
/// The list functions check and pad each element as the one-text function
/// does, then encipher or decipher the blocks of all of them in one call of
/// the engine, which builds the key schedule once and runs the elements'
/// chains side by side in its bitsliced lanes: a run that looks nothing up
/// by the key or the data, the constant-time way to encrypt with this
/// library (one CBC chain alone cannot be encrypted in lanes, each block
/// waiting for the one before). Where there are fewer elements than lanes
/// the engine may run them one by one through its table transform, whose
/// lookups are indexed by key and data, as the one-text functions do. A
/// passphrase key (Key::fromPassphrase) goes one element at a time through
/// the one-text function: each element has its own salt, and so its own key
/// and key schedule.
///
/// Memory beside the results: the elements' padded bytes in pieces of about
/// 4 MiB, or one element if it is larger, and, decrypting, their decoded
/// ciphertexts; a long list does not take more. The buffers of plaintext
/// are cleared before they are released.
///
/// @code
/// const textdes::Key key = textdes::Key::fromText("8bytekey", "initvect");
/// const QVector<textdes::TextResult> sealed = textdes::encryptTexts(key, {"Hello", "", "World"});
/// QStringList ciphertexts; // sealed[0].text is "8SoGNgjKSVI=", as encryptText(key, "Hello") gives
/// for (const textdes::TextResult& one : sealed)
///     ciphertexts.append(one.text);
/// ciphertexts.append("not Base64!");
/// const QVector<textdes::TextResult> opened = textdes::decryptTexts(key, ciphertexts);
/// for (const textdes::TextResult& one : opened) // "Hello", "", "World", then Status::NotBase64
///     qInfo() << one.text << one.errorString;
/// @endcode
[[nodiscard]] TEXTDES_EXPORT QVector<TextResult> encryptTexts(const Key& key, const QStringList& plaintexts,
                                                              const Options& options = {});
/// Many texts under one key, each from the IV at its index in `ivs` rather
/// than the key's: 8 bytes each, CBC only, for a protocol that stores an IV
/// beside each ciphertext (the ciphertexts do not hold them; decrypt with
/// the same list). Element i's result is what encryptText gives for it with
/// Key::fromBytes(the key's bytes, ivs[i]).
///
/// The IVs must fit the call, or every element gives Status::IvLength with
/// an errorString that says what to change: a list of another length than
/// the elements', Mode::ECB (which reads no IV), or a passphrase key (whose
/// IV comes from each element's salt). An IV of another length than 8 bytes
/// gives IvLength for its element alone, saying its index. A key whose
/// status() is not Ok gives its failure first, as without IVs.
/// @code
/// const textdes::Key key = textdes::Key::fromBytes(QByteArray::fromHex("38627974656b6579"), QByteArray(8,
/// 0)); const QByteArrayList ivs{QByteArray::fromHex("0001020304050607"),
/// QByteArray::fromHex("08090a0b0c0d0e0f")}; const QVector<textdes::TextResult> sealed =
/// textdes::encryptTexts(key, {"first", "second"}, ivs); const QVector<textdes::TextResult> opened =
/// textdes::decryptTexts(key, {sealed[0].text, sealed[1].text}, ivs);
/// @endcode
[[nodiscard]] TEXTDES_EXPORT QVector<TextResult> encryptTexts(const Key& key, const QStringList& plaintexts,
                                                              const QByteArrayList& ivs,
                                                              const Options& options = {});
/// Many byte arrays under one key, each as encryptBytes encrypts it (see
/// encryptTexts).
[[nodiscard]] TEXTDES_EXPORT QVector<TextResult>
encryptByteArrays(const Key& key, const QByteArrayList& plaintexts, const Options& options = {});
/// Many byte arrays under one key, each from its own IV (see encryptTexts).
[[nodiscard]] TEXTDES_EXPORT QVector<TextResult> encryptByteArrays(const Key& key,
                                                                   const QByteArrayList& plaintexts,
                                                                   const QByteArrayList& ivs,
                                                                   const Options& options = {});
/// Many ciphertexts under one key, each as decryptText decrypts it, its
/// result the one decryptText gives for it: a damaged element (not Base64,
/// no whole blocks, bad padding, empty) fails alone, the others are
/// decrypted (see encryptTexts).
[[nodiscard]] TEXTDES_EXPORT QVector<TextResult> decryptTexts(const Key& key, const QStringList& ciphertexts,
                                                              const Options& options = {});
/// Many ciphertexts under one key, each from its own IV (see encryptTexts).
[[nodiscard]] TEXTDES_EXPORT QVector<TextResult> decryptTexts(const Key& key, const QStringList& ciphertexts,
                                                              const QByteArrayList& ivs,
                                                              const Options& options = {});
/// Many ciphertexts under one key, each as decryptBytes decrypts it (see
/// decryptTexts).
[[nodiscard]] TEXTDES_EXPORT QVector<BytesResult>
decryptToByteArrays(const Key& key, const QStringList& ciphertexts, const Options& options = {});
/// Many ciphertexts under one key, each from its own IV (see encryptTexts).
[[nodiscard]] TEXTDES_EXPORT QVector<BytesResult> decryptToByteArrays(const Key& key,
                                                                      const QStringList& ciphertexts,
                                                                      const QByteArrayList& ivs,
                                                                      const Options& options = {});
/// Many ciphertexts held as bytes under one key, each as decryptFromBytes
/// decrypts it (see decryptTexts).
[[nodiscard]] TEXTDES_EXPORT QVector<BytesResult>
decryptByteArrays(const Key& key, const QByteArrayList& ciphertexts, const Options& options = {});
/// Many ciphertexts held as bytes under one key, each from its own IV (see
/// encryptTexts).
[[nodiscard]] TEXTDES_EXPORT QVector<BytesResult> decryptByteArrays(const Key& key,
                                                                    const QByteArrayList& ciphertexts,
                                                                    const QByteArrayList& ivs,
                                                                    const Options& options = {});

/// Writes the Base64 ciphertext of the bytes of the file at `inPath` to
/// `outPath`, with no line break, or the ciphertext in options.encoding.
///
/// The file operations carry bytes: encryptFile writes the ciphertext of the
/// input's bytes in options.encoding (one line of Base64, with no line
/// break, by default; raw bytes for Encoding::Raw), decryptFile reads such
/// a file (for a text encoding, line breaks and white space as for
/// decryptBytes, a UTF-8 byte-order mark allowed) and writes or returns the
/// plaintext's bytes.
/// Both go in pieces, in memory that does not grow with the file, but for
/// the forms that hold the plaintext (see below).
///
/// An input that is not a regular file (a pipe, a FIFO, a device) is read
/// once to its end. An output that is a regular file, or new, is replaced
/// atomically: only once written whole and flushed to the disk
/// (fdatasync), so a failed write, sync or close leaves the old file as it
/// was. A new output takes the input's permission bits, masked by the
/// umask; a replaced one keeps its own, and its owner and group where the
/// process may set them (as root). A symbolic link to a file replaces that
/// file; one to nothing is refused (DanglingLink), as cp refuses it. A
/// regular output with more than one name is refused (MultipleLinks) unless
/// FileOptions::links says Replace.
///
/// An existing output that is no regular file (a device, a FIFO, a
/// terminal; on Windows also NUL, CON and the other names the system gives
/// its devices in every folder) is written directly, never replaced, and
/// so is a path naming a descriptor the process holds (/dev/stdout,
/// /dev/stderr, /dev/fd/N, /proc/self/fd/N): written through that
/// descriptor as it stands, at its offset, in append mode if it is in it,
/// so `>> log` keeps the log. Into
/// such an output, decryptFile checks the whole ciphertext before it writes
/// (the plaintext is held in memory); decryptStream does not wait.
///
/// Two paths naming one file (the same device and inode, or on Windows the
/// same volume and file index), however spelt and through whatever link,
/// give OutputIsInput and write nothing; encrypt in place with the one-path
/// form, which gives OutputIsInput for a path that is no regular file (a
/// stream cannot be written back into itself).
///
/// Under a padding that adds bytes (PKCS#5, bit, zero), an input holding no
/// ciphertext at all, or white space alone, gives EmptyCiphertext: no
/// encryption makes it, a truncated file does. Without padding it is the
/// empty plaintext.
///
/// With a passphrase key, decryptFile also reads OpenSSL's binary form, which
/// `openssl enc` writes without -a: the file's bytes beginning "Salted__",
/// under every encoding.
///
/// Messages name the path and give the system's reason ("No space left on
/// device", "File name too long", "Bad file descriptor"; for a folder that
/// may not be written, the folder).
///
/// @code
/// const textdes::Key key = textdes::Key::fromText("8bytekey", "initvect");
/// const textdes::FileResult written = textdes::encryptFile(key, "notes.txt", "notes.des");
/// if (!written)
///     qWarning() << written.errorString; // the path and the reason
/// const textdes::BytesResult notes = textdes::decryptFile(key, "notes.des"); // notes.bytes
/// @endcode
[[nodiscard]] TEXTDES_EXPORT FileResult encryptFile(const Key& key, const QString& inPath,
                                                    const QString& outPath, const Options& options = {},
                                                    const FileOptions& fileOptions = {});
/// Encrypts the file at `path` in place, replacing it as encryptFile
/// replaces an output.
[[nodiscard]] TEXTDES_EXPORT FileResult encryptFile(const Key& key, const QString& path,
                                                    const Options& options = {},
                                                    const FileOptions& fileOptions = {});
/// Writes the plaintext of the ciphertext file at `inPath` to `outPath` (see
/// encryptFile for how both are read and written).
[[nodiscard]] TEXTDES_EXPORT FileResult decryptFile(const Key& key, const QString& inPath,
                                                    const QString& outPath, const Options& options = {},
                                                    const FileOptions& fileOptions = {});
/// Writes nothing: the plaintext's bytes of the ciphertext file at `inPath`
/// in memory. FileOptions::links is not read.
[[nodiscard]] TEXTDES_EXPORT BytesResult decryptFile(const Key& key, const QString& inPath,
                                                     const Options& options = {},
                                                     const FileOptions& fileOptions = {});

/// Encrypts what the open device `in` holds into the open device `out`, as
/// encryptFile encrypts a file.
///
/// The stream operations are the file operations on devices the caller
/// opened: `in` readable, `out` writable (a QFile on standard input and
/// output, a socket, a QBuffer). `in` is read to its end, in pieces, in
/// memory that does not grow with it; what was read goes to `out` as it is
/// made. encryptStream writes the ciphertext as encryptFile does,
/// decryptStream reads it as decryptFile does (a passphrase's binary form
/// included) and writes the plaintext.
///
/// Neither function closes or seeks the devices; a QFileDevice `out` is
/// flushed at the end and its failure reported. FileOptions::links is not
/// read; the progress callback's total is in->size() for a device that is
/// not sequential, -1 otherwise.
[[nodiscard]] TEXTDES_EXPORT FileResult encryptStream(const Key& key, QIODevice& in, QIODevice& out,
                                                      const Options& options = {},
                                                      const FileOptions& fileOptions = {});
/// Decrypts what the open device `in` holds into `out` (see encryptStream).
///
/// decryptStream writes the plaintext before it has read the last block,
/// as `openssl enc -d` does: a failure reported at the end (BadPadding,
/// NotBase64, NotHex, NotWholeBlocks, EmptyCiphertext) means that what `out`
/// received is to be discarded. Only the last block is held back; on more
/// than one thread (FileOptions::threads) the pieces go out a few MiB
/// behind the reading, and `out` has received the same by the end.
[[nodiscard]] TEXTDES_EXPORT FileResult decryptStream(const Key& key, QIODevice& in, QIODevice& out,
                                                      const Options& options = {},
                                                      const FileOptions& fileOptions = {});

} // namespace textdes
