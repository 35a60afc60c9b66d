// SPDX-License-Identifier: MIT

#include "support/openssl_oracle.h"

#include "support/openssl_providers.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace textdes::testing {

namespace {

// Runs test inputs through OpenSSL's libcrypto and hands the results back as byte vectors to
// compare with. The cipher path loads the providers, picks an algorithm name from the key length
// and the mode, then fetches, initialises, updates and finalises. The Base64, digest and HMAC
// helpers size a buffer for the longest result, let OpenSSL fill it and cut it to the length
// reported. Digest, HMAC and PBKDF2 share one lookup by name, which throws on an unknown digest.
const char* cipherName(std::size_t keyLength, bool cbc)
{
    switch (keyLength) {
    case 8:
        return cbc ? "DES-CBC" : "DES-ECB";
    case 16:
        return cbc ? "DES-EDE-CBC" : "DES-EDE-ECB";
    case 24:
        return cbc ? "DES-EDE3-CBC" : "DES-EDE3-ECB";
    }
    // A caller's mistake rather than an OpenSSL failure, hence a different exception type from the
    // runtime_error thrown elsewhere.
    throw std::invalid_argument("key length must be 8, 16 or 24 bytes");
}

} // namespace

ByteVector opensslCipher(bool encrypt, bool cbc, OpenSslPadding padding, const ByteVector& key,
                         const ByteVector& iv, const ByteVector& input)
{
    // Must come before the fetch below, which finds single DES only once the legacy provider is
    // loaded.
    loadOpenSslProviders();
    const char* name = cipherName(key.size(), cbc);
    std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(EVP_CIPHER_fetch(nullptr, name, nullptr),
                                                                   &EVP_CIPHER_free);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    if (!cipher || !context)
        throw std::runtime_error(std::string("OpenSSL has no ") + name);
    // ECB passes a null IV, so `iv` may be empty there; CBC reads 8 bytes from it.
    if (EVP_CipherInit_ex2(context.get(), cipher.get(), key.data(), cbc ? iv.data() : nullptr,
                           encrypt ? 1 : 0, nullptr)
        != 1)
        throw std::runtime_error("EVP_CipherInit_ex2 failed");
    // Set before any data goes in. With padding off, input that is not whole 8-byte blocks makes
    // EVP_CipherFinal_ex fail, and so throws.
    EVP_CIPHER_CTX_set_padding(context.get(), padding == OpenSslPadding::Pkcs5 ? 1 : 0);

    // Room for the padding: 8 bytes encrypted with Pkcs5 give 16, and the buffer holds 24.
    ByteVector output(input.size() + 16);
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size()))
            != 1
        || EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1)
        throw std::runtime_error("OpenSSL refused the input");
    output.resize(static_cast<std::size_t>(written + finalWritten));
    return output;
}

ByteVector opensslBase64(const ByteVector& bytes)
{
    // Four characters for each three bytes begun, and the closing zero EVP_EncodeBlock writes but
    // does not count: 4 bytes need 4 * 2 + 1 = 9, and 8 are kept.
    ByteVector text(4 * ((bytes.size() + 2) / 3) + 1);
    const int length = EVP_EncodeBlock(text.data(), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

ByteVector opensslBase64Lines(const ByteVector& bytes)
{
    EVP_ENCODE_CTX* context = EVP_ENCODE_CTX_new();
    if (context == nullptr)
        throw std::runtime_error("EVP_ENCODE_CTX_new failed");
    // 65 characters a line of 48 bytes, and the last line.
    ByteVector text((bytes.size() / 48 + 2) * 66);
    int length = 0;
    int finalLength = 0;
    EVP_EncodeInit(context);
    // EVP_EncodeUpdate counts no input as an error.
    const bool ok = bytes.empty()
        || EVP_EncodeUpdate(context, text.data(), &length, bytes.data(), static_cast<int>(bytes.size())) == 1;
    // Writes the bytes short of a full line that the context still holds. For 50 bytes the update
    // gives 65 characters and this gives 5, four for the last 2 bytes and a line break.
    if (ok)
        EVP_EncodeFinal(context, text.data() + length, &finalLength);
    // Freed before the throw, so that a failed update does not leak the context.
    EVP_ENCODE_CTX_free(context);
    if (!ok)
        throw std::runtime_error("EVP_EncodeUpdate failed");
    text.resize(static_cast<std::size_t>(length + finalLength));
    return text;
}

namespace {

const EVP_MD* digestNamed(const char* digest)
{
    // The digest belongs to OpenSSL; callers do not free it.
    const EVP_MD* md = EVP_get_digestbyname(digest);
    if (md == nullptr)
        throw std::runtime_error(std::string("OpenSSL has no ") + digest);
    return md;
}

} // namespace

ByteVector opensslDigest(const char* digest, const ByteVector& message)
{
    // The largest digest OpenSSL has; SHA1, for one, is then cut to 20 bytes.
    ByteVector output(EVP_MAX_MD_SIZE);
    unsigned length = 0;
    if (EVP_Digest(message.data(), message.size(), output.data(), &length, digestNamed(digest), nullptr) != 1)
        throw std::runtime_error("EVP_Digest failed");
    output.resize(length);
    return output;
}

ByteVector opensslHmac(const char* digest, const ByteVector& key, const ByteVector& message)
{
    ByteVector output(EVP_MAX_MD_SIZE);
    unsigned length = 0;
    if (HMAC(digestNamed(digest), key.data(), static_cast<int>(key.size()), message.data(), message.size(),
             output.data(), &length)
        == nullptr)
        throw std::runtime_error("HMAC failed");
    output.resize(length);
    return output;
}

ByteVector opensslPbkdf2(const char* digest, const ByteVector& passphrase, const ByteVector& salt,
                         int iterations, std::size_t length)
{
    // The caller chooses the length and PBKDF2 fills it exactly, so nothing is cut afterwards.
    ByteVector output(length);
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(passphrase.data()),
                          static_cast<int>(passphrase.size()), salt.data(), static_cast<int>(salt.size()),
                          iterations, digestNamed(digest), static_cast<int>(length), output.data())
        != 1)
        throw std::runtime_error("PKCS5_PBKDF2_HMAC failed");
    return output;
}

} // namespace textdes::testing
