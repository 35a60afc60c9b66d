// SPDX-License-Identifier: MIT
//
// One run of a cipher operation over 8192 blocks, by textdes or by OpenSSL,
// for counting instructions under callgrind (bench/instruction_counts.sh):
//   textdes_instructions CASE SIDE
// CASE is des-cbc-encrypt, des-ede3-cbc-encrypt or des-cbc-decrypt, SIDE is
// textdes or openssl. Only the functions named count_* are counted.
#include "core/cipher/engine.h"
#include "support/openssl_providers.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <vector>

using textdes::ByteVector;

extern "C" {

// Not inlined, so that callgrind can count them alone.
__attribute__((noinline)) void count_textdes(bool encrypt, const ByteVector& key, const ByteVector& iv,
                                             const ByteVector& input, ByteVector& output)
{
    textdes::desCipher(encrypt ? textdes::CipherDirection::Encrypt : textdes::CipherDirection::Decrypt,
                       textdes::ChainMode::CBC, textdes::PaddingScheme::ZeroPadding, iv, input, output, key);
}

__attribute__((noinline)) void count_openssl(const EVP_CIPHER* cipher, bool encrypt, const ByteVector& key,
                                             const ByteVector& iv, const ByteVector& input,
                                             ByteVector& output)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    EVP_CipherInit_ex(context, cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_CipherUpdate(context, output.data(), &written, input.data(), static_cast<int>(input.size()));
    EVP_CIPHER_CTX_free(context);
}
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CASE SIDE\n", argv[0]);
        return 2;
    }
    const bool tripleDes = std::strcmp(argv[1], "des-ede3-cbc-encrypt") == 0;
    const bool encrypt = std::strcmp(argv[1], "des-cbc-decrypt") != 0;
    ByteVector key(tripleDes ? 24 : 8);
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(37 * i + 1);
    const ByteVector iv(8, 0x5A);
    ByteVector input(8 * 8192);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<std::uint8_t>(131 * i + 7);
    ByteVector output(input.size() + 8);

    if (std::strcmp(argv[2], "textdes") == 0) {
        count_textdes(encrypt, key, iv, input, output);
    } else {
        textdes::testing::loadOpenSslProviders();
        EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, tripleDes ? "DES-EDE3-CBC" : "DES-CBC", nullptr);
        if (cipher == nullptr)
            return 1;
        count_openssl(cipher, encrypt, key, iv, input, output);
        EVP_CIPHER_free(cipher);
    }
    return 0;
}
