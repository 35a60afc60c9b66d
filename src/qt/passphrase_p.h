// SPDX-License-Identifier: MIT

#pragma once

// OpenSSL's passphrase format: "Salted__", an 8-byte salt, then the
// ciphertext, whose key and IV come from the passphrase and the salt by
// PBKDF2 (`openssl enc -pbkdf2`) or by EVP_BytesToKey (its older default).

#include "core/memory/byte_vector.h"

#include <textdes/options.h>

#include <QCryptographicHash>

#include <cstddef>

namespace textdes {

inline constexpr char saltedMagic[] = "Salted__";
inline constexpr std::size_t saltedMagicSize = sizeof saltedMagic - 1;
inline constexpr std::size_t saltSize = 8;

// Qt's hash for one of the API's digests.
QCryptographicHash::Algorithm digestAlgorithm(Digest digest);

// Eight bytes from the system's random source, fresh for every encryption.
ByteVector freshSalt();

// PBKDF2 (RFC 8018) with HMAC over `digest`: `length` bytes, which the
// caller clears. `iterations` is 1 or more.
ByteVector pbkdf2(QCryptographicHash::Algorithm digest, const ByteVector& passphrase, const ByteVector& salt,
                  int iterations, std::size_t length);

// OpenSSL's EVP_BytesToKey with one iteration, as `openssl enc` calls it:
// D1 = H(passphrase || salt), Di = H(Di-1 || passphrase || salt), their
// bytes in turn. `length` bytes, which the caller clears.
ByteVector bytesToKey(QCryptographicHash::Algorithm digest, const ByteVector& passphrase,
                      const ByteVector& salt, std::size_t length);

} // namespace textdes
