// SPDX-License-Identifier: MIT

#pragma once

// OpenSSL's libcrypto as an independent oracle for the tests. Single DES lives
// in OpenSSL 3's legacy provider, which is loaded (with the default one, see
// openssl_providers.h) on first use.

#include "core/memory/byte_vector.h"

#include <cstddef>

namespace textdes::testing {

enum class OpenSslPadding { None, Pkcs5 };

// Encrypts or decrypts with DES (8-byte key), two-key (16) or three-key (24)
// Triple-DES, ECB or CBC. Throws std::runtime_error when OpenSSL fails, for
// instance on bad padding.
ByteVector opensslCipher(bool encrypt, bool cbc, OpenSslPadding padding, const ByteVector& key,
                         const ByteVector& iv, const ByteVector& input);

// EVP_EncodeBlock: Base64 on one line with "=" padding.
ByteVector opensslBase64(const ByteVector& bytes);

// EVP_EncodeUpdate: Base64 in lines of 64 characters, each ending in a line
// break, as `openssl enc -a` writes it.
ByteVector opensslBase64Lines(const ByteVector& bytes);

// The digest, HMAC and PBKDF2 (PKCS5_PBKDF2_HMAC) of OpenSSL's hash of that
// name ("SHA1", "SHA2-256" and so on). Throw std::runtime_error when OpenSSL
// fails.
ByteVector opensslDigest(const char* digest, const ByteVector& message);
ByteVector opensslHmac(const char* digest, const ByteVector& key, const ByteVector& message);
ByteVector opensslPbkdf2(const char* digest, const ByteVector& passphrase, const ByteVector& salt,
                         int iterations, std::size_t length);

} // namespace textdes::testing
