// SPDX-License-Identifier: MIT

#pragma once

// The cipher's entries: desCipher and desCipherStrict on a whole input, each
// by its rules, and (from blocks.h) desCipherInPlace on whole blocks in a
// caller's buffer.

#include "core/cipher/blocks.h"
#include "core/cipher/cipher_types.h"
#include "core/memory/byte_vector.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// Enciphers or deciphers `input` into `output` with DES, padding when
// encrypting and, after decrypting with PKCS5Padding, taking the padding off.
//
// The key's length picks the cipher: 8..15 bytes single DES (bytes 0..7),
// 16..23 two-key Triple-DES (K1, K2, K1), 24 or more three-key Triple-DES
// (bytes 0..23); bytes behind those are ignored and parity is not checked.
// In CBC mode the first 8 IV bytes start the chain; ECB never reads the IV.
// When decrypting, bytes behind the last whole block are not deciphered.
//
// Returns false, leaving `output` exactly as it was, when the key has fewer
// than 8 bytes, the scheme is unknown, the input is empty or 2^32 - 8 bytes or
// longer, or a CBC call has an IV under 8 bytes. On success `output` holds only
// the result. Allocates the result buffer alone, worked on in place; a failed
// allocation leaves through std::bad_alloc with `output` untouched.
//
// Not constant-time: the S-box lookups are indexed by key and data bits.
bool desCipher(CipherDirection direction, ChainMode mode, PaddingScheme scheme, const ByteVector& iv,
               const ByteVector& input, ByteVector& output, const ByteVector& key);

enum class CipherResult : std::uint8_t {
    Done,
    Refused,    // as desCipher refuses; the output is left as it was
    BadPadding, // PKCS#5 padding not well formed; the output is left as it was
};

// desCipher for callers that report what went wrong, with rules of its own:
// an empty input encrypts to one block of padding (as OpenSSL and Java
// encrypt no bytes), decryption takes whole blocks only and removes every
// scheme's padding, and NoPadding takes whole blocks only both ways. PKCS#5
// padding must be well formed (n bytes of value n), and bit padding (0x80,
// then zero bytes) too; both are removed exactly. Zero padding cannot be
// checked: every trailing zero byte of the last block goes. What a call
// with malformed padding deciphered is cleared. About one wrong key in 256
// still gives well-formed PKCS#5 padding by chance.
CipherResult desCipherStrict(CipherDirection direction, ChainMode mode, PaddingScheme scheme,
                             const ByteVector& iv, const ByteVector& input, ByteVector& output,
                             const ByteVector& key);

} // namespace textdes
