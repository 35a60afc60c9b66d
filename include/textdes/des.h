// SPDX-License-Identifier: MIT

#pragma once

/// @file
/// The DES class: text encryption with DES-CBC and PKCS#5 padding as Base64,
/// silent on failure.

#include <textdes/textdes_export.h>

#include <QMutex>
#include <QString>

#include <atomic>

/// The base of DES: no data, nothing to do, and nothing exported of its own.
class DESBase {
public:
    DESBase() = default;                          ///< Nothing to make.
    DESBase(const DESBase&) = default;            ///< Nothing to copy.
    DESBase& operator=(const DESBase&) = default; ///< Nothing to copy.
    virtual ~DESBase() = default;                 ///< Nothing to release.
};

/// Text encryption with DES in CBC mode and PKCS#5 padding, written as Base64,
/// byte for byte what OpenSSL's des-cbc and Java's "DES/CBC/PKCS5Padding" give
/// for the same key and IV bytes.
///
/// Keys and IVs are texts: their bytes are the local 8-bit form of the text
/// (toLocal8Bit), as many bytes as the text has UTF-16 code units, extended with
/// zero bytes to 8. A key of 8 to 15 units is single DES on its first 8 bytes,
/// 16 to 23 two-key Triple-DES, 24 or more three-key Triple-DES. The IV's first
/// 8 bytes start the chain.
///
/// Texts are taken as Qt 5 takes them, in the Qt 6 build too: a lone
/// surrogate (a high one not followed by a low one, or a low one on its own)
/// is one "?" in a plaintext's UTF-8 bytes and in a key's or IV's local 8-bit
/// form, where Qt 6's toLocal8Bit would write the three bytes of U+FFFD;
/// in a UTF-8 local form, one that is the text's last code unit gives no
/// byte. Qt 6 on Unix knows no local encoding but UTF-8; Qt 5's other locale
/// codecs, and Windows' ANSI code page in both builds, write what their
/// conversion gives. The reporting API refuses such texts (Status::NotUtf16).
///
/// The members keep no state and use nothing of the object they are called on:
/// any object, and any thread, gives the same results. Failures are not
/// reported: an operation that cannot work returns the empty string, and a
/// wrong key or IV simply gives other text (textdes.h has the same operations
/// with results that say what went wrong). Nothing is thrown of the library's
/// own; std::bad_alloc, and std::length_error for a text whose Base64 form
/// would not fit 2 GiB, pass through with every buffer released.
///
/// DES itself is weak: a 56-bit key can be searched exhaustively and CBC without
/// a MAC can be altered undetected. Use it to speak with systems that require it.
///
/// The file operations carry a file's bytes unchanged: DESEncryptFile
/// encrypts them exactly as DESEncrypt encrypts a text's UTF-8 bytes, so a
/// UTF-8 text file without a byte-order mark gives DESEncrypt's ciphertext
/// of its text, and DESDecryptFile writes the decrypted bytes exactly. A
/// ciphertext file holds the Base64 text on one line with no line break;
/// white space around it is ignored when reading. Line ends are never
/// translated. DESEncryptFile reads and writes in pieces, so its memory does
/// not grow with the file; DESDecryptFile holds the whole plaintext, which
/// it returns.
///
/// Inputs are only read. Outputs are written atomically: the new contents
/// replace the file only once they were written whole, so a failed write
/// (a full disk, a crash) leaves the old file as it was, and an existing
/// file keeps its permissions. Two paths naming one file (another
/// spelling, a symbolic link) count as the same file.
///
/// @code
/// DES des;
/// const QString ciphertext = des.DESEncrypt("8bytekey", "initvect", false, "Hello"); // "8SoGNgjKSVI="
/// const QString plaintext = des.DESDecrypt("8bytekey", "initvect", false, ciphertext); // "Hello"
/// @endcode
class TEXTDES_EXPORT DES : public DESBase {
public:
    /// An object like any other: the class keeps no state.
    DES();
    /// A copy, like any other object.
    DES(const DES& other);
    /// Nothing to release.
    ~DES() override;
    /// Nothing to copy: the class keeps no state.
    DES& operator=(const DES& other);

    /// The process-wide instance, created on first use and never deleted. Never
    /// null; the same pointer on every call from every thread.
    static DES* getInstance();

    /// The Base64 ciphertext of the UTF-8 bytes of `text` (not trimmed), on one
    /// line with "=" padding; the empty string for an empty text. `flag` has no
    /// effect.
    QString DESEncrypt(QString key, QString iv, bool flag, QString text);

    /// The plaintext of a Base64 ciphertext as DESEncrypt writes it, with white
    /// space around it ignored, its bytes read as UTF-8 (a leading U+FEFF is a
    /// character of the text). The decoder is lenient: characters outside the
    /// Base64 alphabet count as zero bits and are not reported. The empty
    /// string for an empty text; `flag` has no effect.
    QString DESDecrypt(QString key, QString iv, bool flag, QString text);

    /// Writes the Base64 ciphertext of the file at `inPath` to `outPath`. An
    /// empty input gives an empty output. Nothing is written when the input
    /// cannot be read; nothing is reported.
    /// @code
    /// DES::getInstance()->DESEncryptFile("8bytekey", "initvect", false, "notes.txt", "notes.des");
    /// const QString notes = DES::getInstance()->DESDecryptFile("8bytekey", "initvect", false, "notes.des");
    /// @endcode
    void DESEncryptFile(QString key, QString iv, bool flag, QString inPath, QString outPath);
    /// Encrypts the file at `inPath` in place.
    void DESEncryptFile(QString key, QString iv, bool flag, QString inPath);

    /// The plaintext of the ciphertext file at `inPath`, read as UTF-8, which
    /// is also written to `outPath` unless both name the same file. The empty
    /// string when the input cannot be read or the output cannot be written.
    QString DESDecryptFile(QString key, QString iv, bool flag, QString inPath, QString outPath);
    /// The plaintext of the ciphertext file at `inPath`; writes nothing.
    QString DESDecryptFile(QString key, QString iv, bool flag, QString inPath);

protected:
    /// The instance getInstance() returns, once made.
    static std::atomic<DES*> m_instance;
    /// Held while getInstance() makes the instance.
    static QMutex m_mutex;
};
