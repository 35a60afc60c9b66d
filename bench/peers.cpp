// SPDX-License-Identifier: MIT

// The low-level DES calls are deprecated in OpenSSL 3 but still built, and
// the leanest short call OpenSSL has. Set before any of its headers.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "peers.h"

#include "support/openssl_providers.h"

#ifdef TEXTDES_BENCH_BOTAN
#include <botan/base64.h>
#include <botan/cipher_mode.h>
#endif
#ifdef TEXTDES_BENCH_GCRYPT
#include <gcrypt.h>
#endif
#include <openssl/des.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace textdes::bench {

namespace {

// Puts OpenSSL, libgcrypt and Botan behind the one PeerCipher interface, so that a benchmark can
// run the same DES-CBC and Base64 steps on whichever makePeer returns. Contexts, where a library
// has them, are made in the constructors, while crypt sets key and IV afresh on each call. The EVP
// and Botan classes leave padding to their library; the other two write it themselves and take it
// off through unpadded. The build macros that compile a class in also decide whether libraries or
// missingLibraries lists it. Error codes from the C libraries are turned into exceptions.
EVP_CIPHER* fetch(const char* name)
{
    // Must come before the fetch: OpenSSL 3 keeps single DES in its legacy provider, and a fetch
    // finds only what loaded providers offer.
    textdes::testing::loadOpenSslProviders();
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    if (cipher == nullptr)
        throw std::runtime_error("OpenSSL's legacy provider is not available");
    return cipher;
}

std::size_t opensslEncode(const std::uint8_t* bytes, std::size_t length, char* text)
{
    // EVP_EncodeBlock also writes a terminating NUL that its return value leaves out: 3 bytes
    // return 4 but touch 5 characters of text.
    return static_cast<std::size_t>(
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text), bytes, static_cast<int>(length)));
}

// EVP_DecodeBlock counts the "=" padding as zero bytes; the true length drops them.
std::size_t opensslDecode(const char* text, std::size_t length, std::uint8_t* bytes)
{
    const int decoded
        = EVP_DecodeBlock(bytes, reinterpret_cast<const unsigned char*>(text), static_cast<int>(length));
    if (decoded < 0)
        throw std::runtime_error("EVP_DecodeBlock failed");
    std::size_t padding = 0;
    // "QQ==" decodes to 3 bytes, of which 2 stand for padding, leaving 1. The test against length
    // keeps an empty text from being read before its start.
    while (padding < 2 && padding < length && text[length - 1 - padding] == '=')
        ++padding;
    return static_cast<std::size_t>(decoded) - padding;
}

// One EVP context reused across calls, with padding left on, as it is by default.
class OpenSsl : public PeerCipher {
public:
    OpenSsl()
        : m_context(EVP_CIPHER_CTX_new())
    {
        // Fetched once, when the first peer is made, then shared by all later ones and kept for
        // the life of the process. That is why the destructor frees the context alone.
        static EVP_CIPHER* const des = fetch("DES-CBC");
        static EVP_CIPHER* const twoKey = fetch("DES-EDE-CBC");
        static EVP_CIPHER* const threeKey = fetch("DES-EDE3-CBC");
        m_ciphers[0] = des;
        m_ciphers[1] = twoKey;
        m_ciphers[2] = threeKey;
    }
    ~OpenSsl() override { EVP_CIPHER_CTX_free(m_context); }
    // A copy would free the same context a second time.
    OpenSsl(const OpenSsl&) = delete;
    OpenSsl& operator=(const OpenSsl&) = delete;

    std::size_t crypt(bool encrypt, const ByteVector& key, const std::uint8_t* iv, const std::uint8_t* input,
                      std::size_t length, std::uint8_t* output) override
    {
        int written = 0;
        int finished = 0;
        // Key sizes 8, 16 and 24 pick ciphers 0, 1 and 2. The || chain also fixes the order:
        // written must be set by the update before the final call uses it as an offset. Encrypting
        // 10 bytes, the update writes 8 and the final call the padded last block of 8, 16 in all.
        if (!EVP_CipherInit_ex2(m_context, m_ciphers[key.size() / 8 - 1], key.data(), iv, encrypt ? 1 : 0,
                                nullptr)
            || !EVP_CipherUpdate(m_context, output, &written, input, static_cast<int>(length))
            || !EVP_CipherFinal_ex(m_context, output + written, &finished))
            throw std::runtime_error("OpenSSL failed");
        return static_cast<std::size_t>(written + finished);
    }
    std::size_t encode(const std::uint8_t* bytes, std::size_t length, char* text) override
    {
        return opensslEncode(bytes, length, text);
    }
    std::size_t decode(const char* text, std::size_t length, std::uint8_t* bytes) override
    {
        return opensslDecode(text, length, bytes);
    }

private:
    EVP_CIPHER_CTX* m_context;
    EVP_CIPHER* m_ciphers[3] = {};
};

// PKCS#5 padding taken off a deciphered buffer, checked as every peer checks it.
std::size_t unpadded(const std::uint8_t* bytes, std::size_t length)
{
    const std::uint8_t n = length == 0 ? 0 : bytes[length - 1];
    // An empty buffer gives n = 0 and is refused by the first test. The range tests must precede
    // all_of, which would otherwise start before the buffer when n exceeds length. Eight bytes
    // ending in 03 03 03 leave 5.
    if (n < 1 || n > 8 || n > length
        || !std::all_of(bytes + length - n, bytes + length, [n](std::uint8_t b) { return b == n; }))
        throw std::runtime_error("bad padding");
    return length - n;
}

// OpenSSL's low-level DES_ncbc_encrypt and DES_ede3_cbc_encrypt, which skip
// the EVP context's dispatch: the leanest short call OpenSSL has. They pad
// nothing, so the padding is written and checked here.
class OpenSslDes : public PeerCipher {
public:
    std::size_t crypt(bool encrypt, const ByteVector& key, const std::uint8_t* iv, const std::uint8_t* input,
                      std::size_t length, std::uint8_t* output) override
    {
        DES_key_schedule schedules[3];
        const std::size_t keyCount = key.size() / 8;
        // With two keys the third schedule falls back to K1, giving K1, K2, K1. With one key only
        // the first schedule is filled, and the single-DES call below reads no other.
        for (std::size_t i = 0; i < 3; ++i) {
            DES_cblock block;
            std::memcpy(block, key.data() + 8 * (i < keyCount ? i : 0), 8);
            if (i == 0 || keyCount > 1)
                DES_set_key_unchecked(&block, &schedules[i]);
        }
        // A copy, because both CBC calls write the last ciphertext block back into the IV they are
        // given.
        DES_cblock chain;
        std::memcpy(chain, iv, 8);
        // Padding always adds 1 to 8 bytes: 10 becomes 16, and 16 becomes 24.
        const std::size_t size = encrypt ? length - length % 8 + 8 : length;
        if (encrypt) {
            // The padded text is laid out in output and enciphered in place, which leaves the
            // caller's input untouched. The memcpy requires that the two buffers do not overlap.
            std::memcpy(output, input, length);
            std::memset(output + length, static_cast<int>(size - length), size - length);
            input = output;
        }
        const int mode = encrypt ? DES_ENCRYPT : DES_DECRYPT;
        if (keyCount == 1)
            DES_ncbc_encrypt(input, output, static_cast<long>(size), &schedules[0], &chain, mode);
        else
            DES_ede3_cbc_encrypt(input, output, static_cast<long>(size), &schedules[0], &schedules[1],
                                 &schedules[2], &chain, mode);
        return encrypt ? size : unpadded(output, size);
    }
    std::size_t encode(const std::uint8_t* bytes, std::size_t length, char* text) override
    {
        return opensslEncode(bytes, length, text);
    }
    std::size_t decode(const char* text, std::size_t length, std::uint8_t* bytes) override
    {
        return opensslDecode(text, length, bytes);
    }
};

#ifdef TEXTDES_BENCH_GCRYPT
// libgcrypt pads nothing: the padding is written and checked here. It has no
// Base64 of its own, so OpenSSL's stands in.
class Gcrypt : public PeerCipher {
public:
    Gcrypt()
    {
        // libgcrypt wants its version check before other calls and its setup done once per
        // process; the static runs this for the first peer only.
        static const bool initialised = [] {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
            return true;
        }();
        (void)initialised;
        // A handle is tied to its algorithm when opened, hence one for each.
        if (gcry_cipher_open(&m_des, GCRY_CIPHER_DES, GCRY_CIPHER_MODE_CBC, 0) != 0
            || gcry_cipher_open(&m_tripleDes, GCRY_CIPHER_3DES, GCRY_CIPHER_MODE_CBC, 0) != 0)
            throw std::runtime_error("libgcrypt failed");
    }
    ~Gcrypt() override
    {
        gcry_cipher_close(m_tripleDes);
        gcry_cipher_close(m_des);
    }
    Gcrypt(const Gcrypt&) = delete;
    Gcrypt& operator=(const Gcrypt&) = delete;

    std::size_t crypt(bool encrypt, const ByteVector& key, const std::uint8_t* iv, const std::uint8_t* input,
                      std::size_t length, std::uint8_t* output) override
    {
        gcry_cipher_hd_t handle = key.size() == 8 ? m_des : m_tripleDes;
        // Two-key Triple-DES is K1, K2, K1 in libgcrypt's 24 bytes.
        std::uint8_t keyBytes[24];
        std::memcpy(keyBytes, key.data(), key.size());
        if (key.size() == 16)
            std::memcpy(keyBytes + 16, key.data(), 8);
        check(gcry_cipher_setkey(handle, keyBytes, key.size() == 8 ? 8 : 24));
        // Chaining moves the handle's IV on, so it has to be set again for each message.
        check(gcry_cipher_setiv(handle, iv, 8));
        if (!encrypt) {
            // A length that is not a multiple of 8 is refused by libgcrypt in this mode, so check
            // throws before unpadded looks at the output.
            check(gcry_cipher_decrypt(handle, output, length, input, length));
            return unpadded(output, length);
        }
        const std::size_t padded = length - length % 8 + 8;
        std::memcpy(output, input, length);
        std::memset(output + length, static_cast<int>(padded - length), padded - length);
        // A null input of length zero asks libgcrypt to encrypt output in place.
        check(gcry_cipher_encrypt(handle, output, padded, nullptr, 0));
        return padded;
    }
    std::size_t encode(const std::uint8_t* bytes, std::size_t length, char* text) override
    {
        return opensslEncode(bytes, length, text);
    }
    std::size_t decode(const char* text, std::size_t length, std::uint8_t* bytes) override
    {
        return opensslDecode(text, length, bytes);
    }

private:
    // A weak key is still set; libgcrypt only says so.
    static void check(gcry_error_t error)
    {
        // The error value also carries the source that raised it, so only its code part is
        // compared.
        if (error != 0 && gcry_err_code(error) != GPG_ERR_WEAK_KEY)
            throw std::runtime_error("libgcrypt failed");
    }

    gcry_cipher_hd_t m_des = nullptr;
    gcry_cipher_hd_t m_tripleDes = nullptr;
};

#endif

#ifdef TEXTDES_BENCH_BOTAN
// Botan's modes pad as PKCS#7, which for 8-byte blocks is PKCS#5.
class BotanPeer : public PeerCipher {
public:
    BotanPeer()
    {
        const char* names[] = {"DES/CBC/PKCS7", "TripleDES/CBC/PKCS7"};
        for (int algorithm = 0; algorithm < 2; ++algorithm) {
            // A Botan mode has its direction fixed when created, so there are four: the first
            // index is the algorithm, the second is 1 for encryption.
            m_modes[algorithm][0] = Botan::Cipher_Mode::create_or_throw(names[algorithm], Botan::DECRYPTION);
            m_modes[algorithm][1] = Botan::Cipher_Mode::create_or_throw(names[algorithm], Botan::ENCRYPTION);
        }
    }

    std::size_t crypt(bool encrypt, const ByteVector& key, const std::uint8_t* iv, const std::uint8_t* input,
                      std::size_t length, std::uint8_t* output) override
    {
        Botan::Cipher_Mode& mode = *m_modes[key.size() == 8 ? 0 : 1][encrypt ? 1 : 0];
        // Botan needs this order: key, then start with the IV, then finish. Its TripleDES takes 16
        // bytes as they are, so two-key input needs no expanding.
        mode.set_key(key.data(), key.size());
        mode.start(iv, 8);
        m_buffer.assign(input, input + length);
        // Works in place and resizes the buffer, longer by the padding or shorter without it, so
        // the size is read afterwards. Being a member, the buffer can reuse its capacity on the
        // next call.
        mode.finish(m_buffer);
        std::memcpy(output, m_buffer.data(), m_buffer.size());
        return m_buffer.size();
    }
    std::size_t encode(const std::uint8_t* bytes, std::size_t length, char* text) override
    {
        std::size_t consumed = 0;
        // The final true marks the input as complete, so a tail of one or two bytes is encoded
        // with "=" instead of being left over.
        return Botan::base64_encode(text, bytes, length, consumed, true);
    }
    std::size_t decode(const char* text, std::size_t length, std::uint8_t* bytes) override
    {
        std::size_t consumed = 0;
        // The last argument turns off skipping of whitespace: a line break in the text is an error
        // here.
        return Botan::base64_decode(bytes, text, length, consumed, true, false);
    }

private:
    std::unique_ptr<Botan::Cipher_Mode> m_modes[2][2];
    Botan::secure_vector<std::uint8_t> m_buffer;
};
#endif

} // namespace

const std::vector<Library>& libraries()
{
    static const std::vector<Library> built = {
        Library::OpenSsl,
#ifdef TEXTDES_BENCH_GCRYPT
        Library::Gcrypt,
#endif
#ifdef TEXTDES_BENCH_BOTAN
        Library::Botan,
#endif
        Library::OpenSslDes,
    };
    return built;
}

const std::vector<Library>& missingLibraries()
{
    // Tests the same macros as libraries, negated, so an optional library is in exactly one of the
    // two lists.
    static const std::vector<Library> missing = {
#ifndef TEXTDES_BENCH_GCRYPT
        Library::Gcrypt,
#endif
#ifndef TEXTDES_BENCH_BOTAN
        Library::Botan,
#endif
    };
    return missing;
}

std::unique_ptr<PeerCipher> makePeer(Library library)
{
    // There is no default label, so a compiler can warn when a new Library value is not handled.
    switch (library) {
    case Library::OpenSsl:
        return std::make_unique<OpenSsl>();
    case Library::Gcrypt:
#ifdef TEXTDES_BENCH_GCRYPT
        return std::make_unique<Gcrypt>();
#else
        break;
#endif
    case Library::Botan:
#ifdef TEXTDES_BENCH_BOTAN
        return std::make_unique<BotanPeer>();
#else
        break;
#endif
    case Library::OpenSslDes:
        return std::make_unique<OpenSslDes>();
    }
    // Reached by the cases that break because their library was not built in.
    throw std::logic_error("this build has no " + peerName(library, false));
}

// Does not depend on the build macros, so libraries that were not built in can be named too.
// withBase64 changes only libgcrypt's name, as that peer borrows OpenSSL's Base64.
std::string peerName(Library library, bool withBase64)
{
    switch (library) {
    case Library::OpenSsl:
        return "OpenSSL";
    case Library::Gcrypt:
        return withBase64 ? "libgcrypt + OpenSSL's Base64" : "libgcrypt";
    case Library::Botan:
        break;
    case Library::OpenSslDes:
        return "OpenSSL DES_ncbc_encrypt";
    }
    return "Botan";
}

} // namespace textdes::bench
