// SPDX-License-Identifier: MIT
//
// PBKDF2's rows: the key and IV of single DES (16 bytes) from a passphrase
// and an 8-byte salt at 10^6 iterations, ours against OpenSSL's
// PKCS5_PBKDF2_HMAC, for one digest each. The throughput column counts
// iterations, so it reads as millions of iterations a second.
#include "rows.h"

#include "core/hash/pbkdf2.h"

#include "support/openssl_providers.h"

#include <openssl/evp.h>

#include <string>

namespace textdes::bench {

namespace {

constexpr int iterations = 1000000;
constexpr std::size_t derivedSize = 16;

struct Digest {
    ShaDigest ours;
    const char* openssl;
    const char* name;
};

Digest digestOf(ShaDigest digest)
{
    switch (digest) {
    case ShaDigest::Sha1:
        return {digest, "SHA1", "SHA1"};
    case ShaDigest::Sha224:
        return {digest, "SHA2-224", "SHA224"};
    case ShaDigest::Sha384:
        return {digest, "SHA2-384", "SHA384"};
    case ShaDigest::Sha512:
        return {digest, "SHA2-512", "SHA512"};
    case ShaDigest::Sha256:
        break;
    }
    return {digest, "SHA2-256", "SHA256"};
}

} // namespace

Comparison pbkdf2Row(ShaDigest digest, double mark)
{
    const Digest d = digestOf(digest);
    const ByteVector passphrase = randomBytes(12, 51);
    const ByteVector salt = randomBytes(8, 52);
    const auto ours = [=] {
        ByteVector derived(derivedSize);
        shaPbkdf2(d.ours, passphrase.data(), passphrase.size(), salt.data(), salt.size(), iterations,
                  derived.data(), derived.size());
        return derived;
    };
    const auto theirs = [=] {
        textdes::testing::loadOpenSslProviders();
        ByteVector derived(derivedSize);
        PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(passphrase.data()),
                          static_cast<int>(passphrase.size()), salt.data(), static_cast<int>(salt.size()),
                          iterations, EVP_get_digestbyname(d.openssl), static_cast<int>(derived.size()),
                          derived.data());
        return derived;
    };
    const auto body = [](auto derive) {
        return [=](benchmark::State& state) {
            for (auto _ : state) {
                const ByteVector derived = derive();
                benchmark::DoNotOptimize(derived.data());
            }
            setThroughput(state, iterations);
        };
    };
    // Each call takes up to most of a second: a few repetitions.
    constexpr int repetitions = 7;
    return {std::string("PBKDF2-HMAC-") + d.name + ", 10^6 iterations",
            mark,
            {"textdes", body(ours), [=] { return stringOf(ours()); }, repetitions},
            {{"OpenSSL", body(theirs), [=] { return stringOf(theirs()); }, repetitions}}};
}

} // namespace textdes::bench
