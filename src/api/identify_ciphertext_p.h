// SPDX-License-Identifier: MIT

#pragma once

// The ciphertext as identify reads it: in every encoding it is well formed
// in, and its blocks deciphered under a key.

#include "core/cipher/cipher_stream.h"
#include "core/memory/byte_vector.h"

#include <textdes/options.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace textdes {

inline constexpr std::size_t block = CipherStream::blockSize;

struct Decoded {
    Encoding encoding;
    ByteVector bytes;
};

// The ciphertext read in every encoding it is well formed in, as whole
// blocks; an encoding that gives the bytes an earlier one gave is left out
// (Base64 without "+" and "/" reads the same as URL-safe).
std::vector<Decoded> decodings(const QByteArray& ciphertext);

// Every block on its own, without padding: ECB's plaintext, and CBC's once
// each block is XORed with the one before.
ByteVector decipherBlocks(const ByteVector& key, const std::uint8_t* data, std::size_t size);

} // namespace textdes
