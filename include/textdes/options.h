// SPDX-License-Identifier: MIT

#pragma once

/// @file
/// The words the reporting API's operations take: the mode, the padding and
/// the encoding of a ciphertext, how a passphrase gives a key, and what the
/// file and stream operations take beside them. A header of its own, so that
/// code which needs a word needs none of the operations.

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace textdes {

/// The chaining mode of an operation (see Options).
enum class Mode {
    CBC, ///< cipher block chaining, starting from the IV
    ECB, ///< every block alone; the IV is never read
};
/// The padding of an operation (see Options).
enum class Padding {
    PKCS5,    ///< PKCS#5: n bytes of value n, 1 to 8
    Zero,     ///< 1 to 8 zero bytes
    Bit,      ///< 0x80 then zero bytes
    None,     ///< nothing: the plaintext must be whole 8-byte blocks
    X923,     ///< ANSI X9.23: zero bytes, then their count with it (1 to 8)
    ISO10126, ///< ISO 10126: random bytes, then their count with it (1 to 8)
};
/// How a ciphertext is written and read (see Options).
enum class Encoding {
    Base64,      ///< Base64 on one line, "=" padding (`openssl enc -a -A`)
    Base64Lines, ///< Base64 in lines of 64 characters, each ended by "\n" (`openssl enc -a`)
    Base64Url,   ///< URL-safe Base64 (RFC 4648 section 5): "-" and "_", written without "="
    Hex,         ///< two hex digits a byte, lower case on one line (`xxd -p -c 0`)
    Raw,         ///< the ciphertext's bytes themselves (`openssl enc` without -a)
};
/// The chaining mode and the padding of an operation; CBC with PKCS#5
/// padding, as the DES class has them, unless asked otherwise. ECB enciphers
/// every block alone and never reads the IV (Java's "DES" is DES/ECB/PKCS5Padding).
/// Bit padding is 0x80 then zero bytes (ISO/IEC 7816-4, OpenSSL's and Botan's
/// "OneAndZeroes"); zero padding fills the last block with 1 to 7 zero bytes
/// and adds nothing to a plaintext of whole blocks (as .NET's
/// PaddingMode.Zeros, PHP and crypto-js), and takes off every trailing zero
/// byte of the last block, a plaintext's own among them. X9.23 is zero bytes
/// then their count, ISO 10126 random bytes (from the system's source) then
/// their count, both 1 to 8 bytes as PKCS#5; their removal checks the count
/// byte (and X9.23's zeros), as PKCS#5's checks its bytes. With
/// Padding::None a plaintext must be whole 8-byte blocks
/// (PlaintextNotWholeBlocks otherwise): nothing is added or removed. Zero and
/// no padding cannot be checked, so their decryption never gives BadPadding.
///
/// The encoding is how the ciphertext is written and read. Reading is strict
/// for each: Base64 and Base64Lines read the same texts (see decryptBytes);
/// Base64Url takes "-" and "_" in place of "+" and "/", with or without the
/// closing "=", and refuses "+" and "/"; Hex takes digits of either case,
/// two a byte. Line breaks between characters and white space around the
/// text are ignored for all three, as for Base64. Raw bytes are no text:
/// encryptText, encryptBytes, decryptText and decryptBytes give
/// EncodingNotText for them; encryptToBytes, decryptFromBytes and the file
/// and stream operations take every encoding.
///
/// @code
/// textdes::Options ecbHex;
/// ecbHex.mode = textdes::Mode::ECB;
/// ecbHex.encoding = textdes::Encoding::Hex;
/// const textdes::Key key = textdes::Key::fromText("8bytekey", "");
/// const textdes::TextResult sealed = textdes::encryptText(key, "Hello", ecbHex); // "084ea7af3dff71cb"
/// @endcode
struct Options {
    Mode mode = Mode::CBC;                ///< the chaining mode
    Padding padding = Padding::PKCS5;     ///< the padding
    Encoding encoding = Encoding::Base64; ///< how the ciphertext is written and read
    std::shared_ptr<void> reserved = {};  ///< room for fields of a later 0.x (docs/abi.md); leave it empty
};

/// How a passphrase and a salt give a key and an IV (see PassphraseOptions).
enum class Derivation {
    Pbkdf2,     ///< PBKDF2 with HMAC (`openssl enc -pbkdf2`)
    BytesToKey, ///< OpenSSL's older EVP_BytesToKey, one hash
};
/// The hash of a derivation (see PassphraseOptions).
enum class Digest {
    Sha256, ///< SHA-256, OpenSSL's default since 1.1.0
    Md5,    ///< MD5 (`-md md5`), OpenSSL's default before
    Sha1,   ///< SHA-1 (`-md sha1`)
    Sha224, ///< SHA-224 (`-md sha224`)
    Sha384, ///< SHA-384 (`-md sha384`)
    Sha512, ///< SHA-512 (`-md sha512`)
};
/// How `openssl enc` makes a key and IV of a passphrase and a salt: PBKDF2
/// with HMAC (`-pbkdf2`, `-iter N`, 10000 by default), or for files of
/// older versions EVP_BytesToKey, one hash (SHA-256 by default since
/// OpenSSL 1.1.0, `-md md5` before).
///
/// Encryption draws a fresh 8-byte salt from the system's random source, or
/// takes the caller's (`-S HEX`, for reproducible output; another length
/// than 8 gives SaltLength). Without salt (`salted` false, `-nosalt`) the
/// ciphertext has no "Salted__" header and the key and IV come from the
/// passphrase alone; `salt` is then not read. Decryption always takes the
/// salt from the ciphertext's header, never from `salt`.
///
/// @code
/// // openssl enc -des-cbc -md md5 -pass pass:secret, as OpenSSL before 1.1.0 wrote it
/// textdes::PassphraseOptions md5;
/// md5.derivation = textdes::Derivation::BytesToKey;
/// md5.digest = textdes::Digest::Md5;
/// const textdes::Key key = textdes::Key::fromPassphrase("secret", 8, md5);
/// @endcode
struct PassphraseOptions {
    Derivation derivation = Derivation::Pbkdf2; ///< PBKDF2 or EVP_BytesToKey
    Digest digest = Digest::Sha256;             ///< the hash of either
    int iterations = 10000;                     ///< PBKDF2's iteration count, 1 or more
    QByteArray salt = {};                ///< 8 bytes for every encryption; empty: a fresh salt each time
    bool salted = true;                  ///< false: no "Salted__" header and no salt (`-nosalt`)
    std::shared_ptr<void> reserved = {}; ///< room for fields of a later 0.x (docs/abi.md); leave it empty
};

/// Called as a file or stream operation goes, after each piece it read:
/// the input's bytes read so far and its size, or -1 where no size is known
/// (a pipe, a device). Returning false stops the operation at once with
/// Status::Cancelled: a file output is then as it was, nothing left beside
/// it. Called on the caller's thread, from within the operation.
using Progress = std::function<bool(qint64 done, qint64 total)>;

/// What to do with an output that is a regular file with more than one
/// name (a hard link), or an input encrypted in place that has one: the
/// operation writes a new file under the one name, so the other names would
/// keep the old bytes (a plaintext, say).
enum class Links {
    Refuse,  ///< give MultipleLinks and write nothing
    Replace, ///< write the new file all the same
};

/// What the file and stream operations take beside Options.
///
/// @code
/// textdes::FileOptions shown;
/// shown.progress = [](qint64 done, qint64 total) {
///     qInfo() << done << "of" << total << "bytes";
///     return true; // false stops it: Status::Cancelled, the output as it was
/// };
/// const textdes::Key key = textdes::Key::fromText("8bytekey", "initvect");
/// const textdes::FileResult written = textdes::encryptFile(key, "notes.txt", "notes.des", {}, shown);
/// @endcode
struct FileOptions {
    Progress progress = {};      ///< called after each piece; may stop the operation
    Links links = Links::Refuse; ///< a regular output with more than one name
    int threads = 0; ///< a decryption's threads: 0 the machine's cores (up to 8), 1 the caller's alone
    std::shared_ptr<void> reserved = {}; ///< room for fields of a later 0.x (docs/abi.md); leave it empty
};

} // namespace textdes
