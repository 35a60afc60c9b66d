// SPDX-License-Identifier: MIT

#include "qt/passphrase_p.h"

#include "core/hash/pbkdf2.h"
#include "core/memory/secure_zero.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdint>

namespace textdes {

// Derives key and IV bytes from a passphrase and a salt, by PBKDF2 or by a chain of plain digests,
// and draws the random salt. Both derivations build their output one digest at a time and cut the
// last one to the length asked for. Each digest passes through take into a scratch buffer that is
// wiped on return, while the derived bytes go back uncleared.
QCryptographicHash::Algorithm digestAlgorithm(Digest digest)
{
    // Sha256 leaves the switch by its break, so it and a value outside the enumerators both end at
    // the final return.
    switch (digest) {
    case Digest::Sha256:
        break;
    case Digest::Md5:
        return QCryptographicHash::Md5;
    case Digest::Sha1:
        return QCryptographicHash::Sha1;
    case Digest::Sha224:
        return QCryptographicHash::Sha224;
    case Digest::Sha384:
        return QCryptographicHash::Sha384;
    case Digest::Sha512:
        return QCryptographicHash::Sha512;
    }
    return QCryptographicHash::Sha256;
}

namespace {

// A view of our bytes for Qt's hashing, which copies what it keeps.
QByteArray viewOf(const ByteVector& bytes)
{
    // Nothing is copied here, so the vector must outlive the view and keep its storage.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<int>(bytes.size()));
}

// Copies a hash result into our buffer, then clears the array it came in.
// Under Qt 5 that array is shared with the hash object's cached result, which
// would be released uncleared; the hash is reset before it is read again.
void take(const QByteArray& result, std::uint8_t* into)
{
    std::copy(result.cbegin(), result.cend(), into);
    // constData does not detach, so the zeros land in the shared array itself and not in a fresh
    // copy.
    secureZero(const_cast<char*>(result.constData()), static_cast<std::size_t>(result.size()));
}

} // namespace

ByteVector freshSalt()
{
    ByteVector salt(saltSize);
    std::uint32_t words[saltSize / 4];
    QRandomGenerator::system()->fillRange(words);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(words), saltSize, salt.begin());
    return salt;
}

namespace {

// MD5, which the core's hashes leave to Qt, rekeys Qt's HMAC for every
// iteration: slow, but no one derives from MD5 at high counts.
ByteVector pbkdf2WithQt(QCryptographicHash::Algorithm digest, const ByteVector& passphrase,
                        const ByteVector& salt, int iterations, std::size_t length)
{
    QMessageAuthenticationCode mac(digest, viewOf(passphrase));
    const auto digestSize = static_cast<std::size_t>(QCryptographicHash::hashLength(digest));
    ByteVector derived(length);
    ByteVector u(digestSize);
    const WipedOnExit wipeU(u);
    ByteVector block(digestSize);
    const WipedOnExit wipeBlock(block);
    for (std::uint32_t index = 1; (index - 1) * digestSize < length; ++index) {
        // U1 = HMAC(P, S || INT(i)), Uj = HMAC(P, Uj-1); T = U1 ^ ... ^ Uc.
        const char counter[4] = {static_cast<char>(index >> 24), static_cast<char>(index >> 16),
                                 static_cast<char>(index >> 8), static_cast<char>(index)};
        mac.reset();
        mac.addData(viewOf(salt));
        mac.addData(counter, sizeof counter);
        take(mac.result(), u.data());
        block = u;
        for (int j = 1; j < iterations; ++j) {
            mac.reset();
            mac.addData(viewOf(u));
            take(mac.result(), u.data());
            for (std::size_t k = 0; k < digestSize; ++k)
                block[k] ^= u[k];
        }
        const std::size_t offset = (index - 1) * digestSize;
        std::copy_n(block.begin(), std::min(digestSize, length - offset), derived.begin() + offset);
    }
    return derived;
}

} // namespace

ByteVector pbkdf2(QCryptographicHash::Algorithm digest, const ByteVector& passphrase, const ByteVector& salt,
                  int iterations, std::size_t length)
{
    ShaDigest sha = ShaDigest::Sha256;
    switch (digest) {
    case QCryptographicHash::Sha1:
        sha = ShaDigest::Sha1;
        break;
    case QCryptographicHash::Sha224:
        sha = ShaDigest::Sha224;
        break;
    case QCryptographicHash::Sha256:
        sha = ShaDigest::Sha256;
        break;
    case QCryptographicHash::Sha384:
        sha = ShaDigest::Sha384;
        break;
    case QCryptographicHash::Sha512:
        sha = ShaDigest::Sha512;
        break;
    default:
        return pbkdf2WithQt(digest, passphrase, salt, iterations, length);
    }
    ByteVector derived(length);
    shaPbkdf2(sha, passphrase.data(), passphrase.size(), salt.data(), salt.size(),
              static_cast<std::uint32_t>(iterations), derived.data(), length);
    return derived;
}

ByteVector bytesToKey(QCryptographicHash::Algorithm digest, const ByteVector& passphrase,
                      const ByteVector& salt, std::size_t length)
{
    const auto digestSize = static_cast<std::size_t>(QCryptographicHash::hashLength(digest));
    ByteVector derived(length);
    ByteVector previous(digestSize);
    const WipedOnExit wipePrevious(previous);
    // With MD5 and 24 bytes, offset 0 yields 16 bytes and offset 16 the remaining 8.
    for (std::size_t offset = 0; offset < length; offset += digestSize) {
        QCryptographicHash hash(digest);
        // The first digest has no predecessor; later ones must hash it before take overwrites it
        // below.
        if (offset != 0)
            hash.addData(viewOf(previous));
        hash.addData(viewOf(passphrase));
        hash.addData(viewOf(salt));
        take(hash.result(), previous.data());
        std::copy_n(previous.begin(), std::min(digestSize, length - offset), derived.begin() + offset);
    }
    return derived;
}

} // namespace textdes
