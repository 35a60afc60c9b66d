// SPDX-License-Identifier: MIT

#pragma once

// The reporting API's checked rule: any mode, padding and encoding, a
// plaintext refused before it is copied, and a ciphertext read strictly,
// each fault said in words.

#include "core/base64/base64.h"
#include "core/cipher/cipher_types.h"
#include "core/encoding/text_encoding.h"
#include "core/memory/byte_vector.h"
#include "qt/byte_arrays_p.h"
#include "qt/outcome_p.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// The steps take what they consume by value and release it once used, so a
// large file is not held more often than needed.

// Whether encryptChecked takes a plaintext of `size` bytes behind a header
// of `headerSize`: InputTooLarge when the encoded text would pass
// `maximumSize` (one byte array's, or maximumStringSize for a result held
// as a string) or the codec's signed 32-bit sizes,
// PlaintextNotWholeBlocks for a plaintext of no whole blocks without
// padding. Asked before the plaintext is read or copied, so that a refused
// one costs nothing.
Outcome<> checkedEncryptionFits(std::size_t size, const CipherOptions& options, std::size_t headerSize = 0,
                                TextEncoding encoding = TextEncoding::Base64,
                                int maximumSize = maximumByteArraySize);

// The ciphertext of `plaintext` as the reporting API writes it, in any mode
// and padding, for a plaintext that checkedEncryptionFits: no bytes give one
// block of padding (none without padding). `header` goes before the
// ciphertext (OpenSSL's "Salted__" and salt); the whole is written in
// `encoding`.
ByteVector encryptChecked(const ByteVector& key, const ByteVector& iv, ByteVector plaintext,
                          const CipherOptions& options = {}, const ByteVector& header = {},
                          TextEncoding encoding = TextEncoding::Base64);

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

} // namespace textdes
