// SPDX-License-Identifier: MIT

#pragma once

// Decryption in pieces, from any source to any sink.

#include "core/cipher/cipher_types.h"
#include "core/encoding/text_encoding.h"
#include "core/memory/byte_vector.h"
#include "qt/encryption_p.h"
#include "qt/file_io_p.h"
#include "qt/outcome_p.h"

#include <textdes/options.h>

#include <functional>

namespace textdes {

// What a ciphertext is deciphered with: a key's bytes, or for a passphrase
// the key and IV derived from the salt its ciphertext begins with (OpenSSL's
// "Salted__" and 8 bytes), into two buffers the caller clears.
struct DecryptionKey {
    KeyView fixed{};
    std::function<void(const ByteVector& salt, ByteVector& key, ByteVector& iv)> fromSalt;
};

// Decrypts the ciphertext that `in` holds into `out` in pieces, in memory
// that does not grow with it, reading it as the checked rule reads a whole
// ciphertext file's text: a UTF-8 byte-order mark and white space around the
// text dropped, then decodeChecked and decipherChecked; for a passphrase,
// also OpenSSL's binary form (the bytes beginning "Salted__"). What it
// reports is what those would for the whole input: an input that cannot be
// read, then what is wrong with the ciphertext (PassphraseFormat, NotBase64,
// EmptyCiphertext, NotWholeBlocks, NotSalted, BadPadding), then an output
// that cannot be written; or Cancelled when `progress` returns false. The
// plaintext is written as it is deciphered, all but the last block, so `out`
// has received most of it when the padding proves bad at the end.
//
// The text is read in `encoding`; Raw takes the input's bytes as the
// ciphertext, as the binary form is taken.
//
// With `threads` above 1 the pieces are deciphered on that many threads of
// their own, all ended before it returns; `out` is written on the caller's
// thread, with what one thread would write, and the progress is called
// there. An input of one piece or less (decryptionPieceSize) is deciphered
// on the caller's thread alone.
Outcome<> decryptInPieces(const DecryptionKey& key, Source& in, Sink& out, const CipherOptions& options,
                          const Progress& progress = {}, TextEncoding encoding = TextEncoding::Base64,
                          int threads = 1);

// The bytes of input read at a time: of text, 1.5 MiB once decoded; of a
// binary form, as many bytes of ciphertext.
inline constexpr std::size_t decryptionPieceSize = 2 << 20;

// The threads a decryption asked for `asked` runs on: `asked` itself, at
// most maximumDecryptionThreads; for 0 or less, as many as the machine has
// cores, at most defaultDecryptionThreads, beyond which the caller's thread,
// which decodes and writes, keeps no more busy.
inline constexpr int defaultDecryptionThreads = 8;
inline constexpr int maximumDecryptionThreads = 64;
int decryptionThreads(int asked);

} // namespace textdes
