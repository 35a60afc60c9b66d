// SPDX-License-Identifier: MIT

#pragma once

// The steps of the text operations, shared by the DES class and the
// reporting API: key bytes, encryption to Base64 and decryption from it,
// and UTF-8 read either way.

#include "core/base64/base64.h"
#include "core/cipher/cipher_types.h"
#include "core/encoding/text_encoding.h"
#include "core/memory/byte_vector.h"
#include "qt/outcome_p.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace textdes {

// The bytes of a key or IV text: its local 8-bit form, cut to as many bytes
// as the text has UTF-16 code units (fewer if the conversion gave fewer), and
// zero bytes after them up to the 8 bytes of a DES key or IV. Held on the
// stack for texts of up to 32 code units, and cleared when it goes. ASCII
// text is taken as it stands where the local 8-bit encoding is UTF-8 or
// Latin-1, which write ASCII as itself; any other text or encoding goes
// through the conversion, whose converted form is cleared here.
class KeyBytes {
public:
    explicit KeyBytes(const QString& text);
    KeyBytes(const KeyBytes&) = delete;
    KeyBytes& operator=(const KeyBytes&) = delete;
    ~KeyBytes();

    const std::uint8_t* data() const { return m_size <= sizeof m_small ? m_small : m_large.data(); }
    std::size_t size() const { return m_size; }

private:
    std::uint8_t m_small[32] = {};
    ByteVector m_large; // cleared by the destructor
    std::size_t m_size = 0;
};

// The same bytes in a vector the caller clears.
ByteVector keyBytes(const QString& text);

// QString::toUtf8's length and bytes without its byte array: an unpaired
// surrogate becomes "?", as Qt writes it.
std::size_t utf8Size(const QString& text);
void writeUtf8(const QString& text, std::uint8_t* target);

// DESEncrypt and DESDecrypt on their texts as the class takes them, from the
// argument's storage to the result's with one working buffer between (see
// encryptByClassRule and decryptByClassRule). Decryption trims the text first.
QString encryptTextByClassRule(const KeyBytes& key, const KeyBytes& iv, const QString& text);
QString decryptTextByClassRule(const KeyBytes& key, const KeyBytes& iv, const QString& text);

ByteVector bytesOf(const QByteArray& array);

// Releases a buffer's storage now rather than when it goes out of scope.
void release(ByteVector& buffer);

// The steps take what they consume by value and release it once used, so a
// large file is not held more often than needed.

// The Base64 text of the ciphertext of `plaintext`, as the class makes it:
// empty for no bytes.
ByteVector encryptByClassRule(const ByteVector& key, const ByteVector& iv, ByteVector plaintext);

// Whether encryptChecked takes a plaintext of `size` bytes behind a header
// of `headerSize`: InputTooLarge when the encoded text would pass 2 GiB,
// PlaintextNotWholeBlocks for a plaintext of no whole blocks without
// padding. Asked before the plaintext is copied, so that a refused one
// costs nothing.
Outcome<> checkedEncryptionFits(std::size_t size, const CipherOptions& options, std::size_t headerSize = 0,
                                TextEncoding encoding = TextEncoding::Base64);

// The same as the reporting API has it, in any mode and padding, for a
// plaintext that checkedEncryptionFits: no bytes give one block of padding
// (none without padding). `header` goes before the ciphertext (OpenSSL's
// "Salted__" and salt); the whole is written in `encoding`.
ByteVector encryptChecked(const ByteVector& key, const ByteVector& iv, ByteVector plaintext,
                          const CipherOptions& options = {}, const ByteVector& header = {},
                          TextEncoding encoding = TextEncoding::Base64);

// The plaintext of Base64 text, as the class reads it: any text decodes (see
// base64Decode), and malformed padding loses the trailing bytes 0x00..0x08.
ByteVector decryptByClassRule(const ByteVector& key, const ByteVector& iv, ByteVector base64Text);

// The plaintext of Base64 text already trimmed, read by the checked rule
// (PaddingRule::Checked), in two steps, so that a caller holding a large
// text can release it between them: the ciphertext's bytes (see
// decodeStrict in `encoding`; PassphraseFormat, NotBase64, NotHex,
// NotWholeBlocks), then its plaintext (BadPadding, which only the paddings
// with a count or a marker can give; EmptyCiphertext for no bytes under a
// padding that always adds some). A caller holding a passphrase accepts
// OpenSSL's salted form.
enum class Salted { Refused, Accepted };
Outcome<ByteVector> decodeChecked(const char* base64Text, std::size_t length, Salted salted = Salted::Refused,
                                  TextEncoding encoding = TextEncoding::Base64);
Outcome<ByteVector> decipherChecked(const ByteVector& key, const ByteVector& iv, ByteVector ciphertext,
                                    const CipherOptions& options = {});

// The parts of the strict reading, for a reading in pieces: whether a text
// begins with "Salted__" in the encoding (PassphraseFormat; the longest
// marker is passphraseMarkerLength characters), what the strict decoder
// found wrong in words (NotBase64, NotHex), and the whole blocks.
inline constexpr std::size_t passphraseMarkerLength = 16;
bool hasPassphraseMarker(const char* text, std::size_t length, TextEncoding encoding = TextEncoding::Base64);
Outcome<> base64Failure(const Base64Decoding& decoding, TextEncoding encoding = TextEncoding::Base64);
Outcome<> wholeBlocks(std::uint64_t ciphertextSize);

// A ciphertext file's text as the class reads it, as UTF-8 bytes trimmed as
// DESDecrypt trims: decoded as UTF-8 text, which drops a byte-order mark
// (and follows one for UTF-16 or UTF-32).
ByteVector ciphertextOfTextFile(QByteArray contents);

// QString::fromUtf8, but a leading U+FEFF stays a character of the text
// (QString::fromUtf8 alone drops one).
QString textOfUtf8(const char* bytes, std::size_t size);
inline QString textOfUtf8(const ByteVector& bytes)
{
    return textOfUtf8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Whether textOfUtf8 can make a QString of the bytes: Qt 5's hold fewer
// than 2^30 UTF-16 code units, Qt 6's as many as memory does.
bool fitsInText(const ByteVector& bytes);

// The same for strict UTF-8 only: nothing for bytes that are not.
std::optional<QString> strictTextOfUtf8(const char* bytes, std::size_t size);

} // namespace textdes
