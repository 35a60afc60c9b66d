// SPDX-License-Identifier: MIT

#pragma once

// Encryption in pieces, from any source to any sink.

#include "core/cipher/cipher_stream.h"
#include "core/cipher/cipher_types.h"
#include "core/encoding/text_encoding.h"
#include "core/memory/byte_vector.h"
#include "qt/file_io_p.h"
#include "qt/outcome_p.h"

#include <textdes/options.h>

#include <cstddef>
#include <cstdint>

namespace textdes {

// A key's bytes and an IV, as CipherStream takes them.
struct KeyView {
    const std::uint8_t* key;
    std::size_t keySize;
    const std::uint8_t* iv;
};

// Encrypts what `in` holds into `out` in pieces, in memory that does not
// grow with it, giving what the class's rule and the checked rule give for
// all of it at once: the CBC chain carried from piece to piece, the text in
// `encoding` in groups (and lines) that end on the pieces' borders, `header`
// (OpenSSL's "Salted__" and salt, whole blocks) before the ciphertext.
// `rule` says what no bytes give (see PaddingRule). Fails as `in` and `out`
// fail, with PlaintextNotWholeBlocks without padding, or with Cancelled when
// `progress` (called after each piece read) returns false.
Outcome<> encryptInPieces(const KeyView& key, Source& in, Sink& out, const CipherOptions& options,
                          PaddingRule rule, const ByteVector& header = {}, const Progress& progress = {},
                          TextEncoding encoding = TextEncoding::Base64);

} // namespace textdes
