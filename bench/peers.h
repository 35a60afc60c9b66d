// SPDX-License-Identifier: MIT

#pragma once

// The peers of the benchmarks: DES-CBC with PKCS#5 padding and Base64 from
// OpenSSL 3 (legacy provider), libgcrypt and Botan 2, each used as a program
// that cares for speed uses it: its context made once, the key set up on
// every call, as textdes sets up its own. OpenSSL is always there; libgcrypt
// and Botan only where the build found them.

#include "core/memory/byte_vector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace textdes::bench {

class PeerCipher {
public:
    virtual ~PeerCipher() = default;
    // `key` is 8 bytes (DES), 16 (two-key Triple-DES) or 24 (three-key);
    // `output` has room for `length` + 8 bytes. Returns the output's length;
    // throws when the library fails or the padding is not well formed.
    virtual std::size_t crypt(bool encrypt, const ByteVector& key, const std::uint8_t* iv,
                              const std::uint8_t* input, std::size_t length, std::uint8_t* output)
        = 0;
    // Base64 of `length` bytes into `text` (room for 4 * ceil(length / 3)),
    // and back (room for 3 * length / 4); both return the length written.
    virtual std::size_t encode(const std::uint8_t* bytes, std::size_t length, char* text) = 0;
    virtual std::size_t decode(const char* text, std::size_t length, std::uint8_t* bytes) = 0;
};

// OpenSslDes is OpenSSL's low-level DES_ncbc_encrypt (DES_ede3_cbc_encrypt
// for Triple-DES) with its Base64, without the EVP context.
enum class Library { OpenSsl, Gcrypt, Botan, OpenSslDes };

// The peers this build has, OpenSSL first, and those it was built without.
const std::vector<Library>& libraries();
const std::vector<Library>& missingLibraries();

std::unique_ptr<PeerCipher> makePeer(Library library);

// "OpenSSL", "libgcrypt (OpenSSL's Base64)", "Botan", "OpenSSL DES_ncbc_encrypt".
std::string peerName(Library library, bool withBase64);

} // namespace textdes::bench
