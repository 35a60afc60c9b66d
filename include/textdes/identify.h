// SPDX-License-Identifier: MIT

#pragma once

/// @file
/// Which dialect a ciphertext is in: given a ciphertext and its key, IV or
/// passphrase, the encodings, framings, key forms, IVs, ciphers, modes,
/// paddings and passphrase derivations that real systems write are tried,
/// and those that decrypt with well-formed padding come back, best first,
/// each with the textdes options and the `openssl enc` command that decrypt it.

#include <textdes/options.h>
#include <textdes/status.h>
#include <textdes/textdes_export.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace textdes {

/// What stands around the ciphertext's blocks.
enum class Framing {
    Plain,    ///< the blocks alone
    Salted,   ///< OpenSSL's "Salted__" and an 8-byte salt before them (a passphrase's)
    IvPrefix, ///< the IV as the first block, the ciphertext after it
};

/// How the key bytes were made of the key given (see Dialect). A new form
/// goes at the end, which keeps the others' values (and the ABI).
enum class KeyForm {
    ClassRule,   ///< the text's bytes zero-filled to 8, cut to 8, 16 or 24 (Key::fromText)
    PhpZeroFill, ///< the text's bytes zero-filled up to keySize (PHP's openssl_encrypt)
    K1K2K1,      ///< a 16-byte key as three-key K1 K2 K1 (.NET, Java's DESede; two-key Triple-DES)
    K1K2Zero,    ///< a 16-byte key as three-key K1 K2 and 8 zero bytes
    Md5TwoKey,   ///< MD5 of the text, 16 bytes, as a two-key key (.NET samples)
    Sha1Cut,     ///< SHA-1 of the text, cut to keySize
    Sha256Cut,   ///< SHA-256 of the text, cut to keySize
    Hex,         ///< the text read as hex digits
    Bytes,       ///< the key's bytes as given (KeyMaterial::keyIsText false)
    Passphrase,  ///< derived with the IV from a passphrase (see Dialect::derivation)
    Md5Cut,      ///< the first 8 bytes of MD5 of the text, a DES key (.NET and PHP samples)
};

/// Where the IV came from (see Dialect).
enum class IvSource {
    Given,      ///< the IV of KeyMaterial
    Zero,       ///< eight zero bytes
    Key,        ///< the key's first 8 bytes
    FirstBlock, ///< the ciphertext's first block (Framing::IvPrefix)
    Derived,    ///< derived with the key from the passphrase
    None,       ///< ECB reads no IV
};

/// One way of writing a ciphertext: what identify found a ciphertext in.
struct Dialect {
    Encoding encoding = Encoding::Base64;       ///< how the ciphertext is written
    Framing framing = Framing::Plain;           ///< what stands around its blocks
    KeyForm keyForm = KeyForm::ClassRule;       ///< how the key bytes were made
    IvSource iv = IvSource::Given;              ///< where the IV came from
    int keySize = 8;                            ///< 8 (DES), 16 (two-key) or 24 (three-key Triple-DES)
    Mode mode = Mode::CBC;                      ///< the chaining mode
    Padding padding = Padding::PKCS5;           ///< the padding
    Derivation derivation = Derivation::Pbkdf2; ///< for KeyForm::Passphrase: the derivation
    Digest digest = Digest::Sha256;             ///< for KeyForm::Passphrase: its hash
    int iterations = 0;                         ///< for PBKDF2: the iteration count; 0 otherwise
    std::shared_ptr<void> reserved = {}; ///< room for fields of a later 0.x (docs/abi.md); leave it empty

    /// Whether every named field is the same (`reserved` is not compared).
    friend bool operator==(const Dialect& a, const Dialect& b) noexcept
    {
        return a.encoding == b.encoding && a.framing == b.framing && a.keyForm == b.keyForm && a.iv == b.iv
            && a.keySize == b.keySize && a.mode == b.mode && a.padding == b.padding
            && a.derivation == b.derivation && a.digest == b.digest && a.iterations == b.iterations;
    }
    /// Whether a field differs.
    friend bool operator!=(const Dialect& a, const Dialect& b) noexcept { return !(a == b); }
};

/// Scores at or below this are padding alone (PKCS#5 with a count of 2 or
/// more scores 30, a count of 1 and bit padding 10, zero padding and ISO
/// 10126 5, none 0; a few points break ties): about one wrong key in 65,536
/// gives a count of 2 or more by chance. A plaintext of printable UTF-8
/// text adds up to 45 as it grows to 16 characters (and 5 for JSON or XML),
/// a PNG, ZIP or gzip start 45, 30 or 20, so only a plaintext that says
/// something scores above it.
inline constexpr int weakScore = 39;

/// A dialect in which the ciphertext decrypts with well-formed padding.
struct Candidate {
    Dialect dialect;              ///< the dialect
    int score = 0;                ///< higher is likelier (see weakScore)
    QByteArray plaintext;         ///< the plaintext, padding removed
    QString preview;              ///< the plaintext's first characters, for a person
    QStringList textdesArguments; ///< the `textdes` options that decrypt it (before "decrypt")
    QString opensslCommand; ///< the `openssl enc` command that decrypts it; empty where OpenSSL has no such
                            ///< dialect
    std::shared_ptr<void> reserved = {}; ///< room for fields of a later 0.x (docs/abi.md); leave it empty
};

/// What a ciphertext was made with, as far as the caller knows: a key, an
/// optional IV, or a passphrase (key and IV then unused).
struct KeyMaterial {
    QByteArray key = {};               ///< the key: its text's UTF-8 bytes, or raw bytes
    bool keyIsText = true;             ///< whether `key` is text (every text key form is tried) or bytes
    std::optional<QByteArray> iv = {}; ///< the IV, if one is known
    bool ivIsText = true;              ///< whether `iv` is text (zero-filled to 8 bytes) or 8 bytes
    std::optional<QByteArray> passphrase = {}; ///< a passphrase, in place of a key
    std::shared_ptr<void> reserved = {}; ///< room for fields of a later 0.x (docs/abi.md); leave it empty
};

/// How far identify searches.
struct IdentifyOptions {
    int maxCandidates = 0;                ///< at most this many candidates (the best); 0: all
    bool tryPassphraseDerivations = true; ///< with a passphrase, try PBKDF2 too (EVP_BytesToKey always)
    QList<int> extraIterations = {};      ///< PBKDF2 iteration counts to try beside 10000, 1000 and 1
    qint64 budgetMilliseconds = 0;        ///< stop trying new derivations after this long; 0: no limit
    std::shared_ptr<void> reserved = {};  ///< room for fields of a later 0.x (docs/abi.md); leave it empty
};

/// What identify found.
struct IdentifyResult {
    QList<Candidate> candidates;         ///< best first; empty when nothing decrypts with well-formed padding
    Status status = Status::Ok;          ///< Ok, or why nothing could be tried
    QString errorString;                 ///< for a person, when the status is not Ok
    std::shared_ptr<void> reserved = {}; ///< room for fields of a later 0.x (docs/abi.md); leave it empty
    /// Whether the status is Ok (candidates may still be none).
    explicit operator bool() const noexcept { return status == Status::Ok; }
};

/// The dialects in which `ciphertext` (text in any encoding, or raw bytes)
/// decrypts with well-formed padding under `material`, best first. Cheap
/// dialects come first and PBKDF2 last. A key alone gives KeyLength when it
/// is empty, as does bytes of another length than 8, 16 or 24 given as
/// bytes.
///
/// @code
/// textdes::KeyMaterial material;
/// material.key = "8bytekey";
/// material.iv = QByteArray("initvect");
/// const textdes::IdentifyResult found = textdes::identify("8SoGNgjKSVI=", material);
/// for (const textdes::Candidate& candidate : found.candidates)
///     qInfo() << candidate.score << candidate.preview << candidate.opensslCommand;
/// @endcode
[[nodiscard]] TEXTDES_EXPORT IdentifyResult identify(const QByteArray& ciphertext,
                                                     const KeyMaterial& material,
                                                     const IdentifyOptions& options = {});

} // namespace textdes
