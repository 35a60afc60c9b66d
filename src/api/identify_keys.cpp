// SPDX-License-Identifier: MIT

#include "core/encoding/text_encoding.h"
#include "core/memory/secure_zero.h"
#include "identify_ciphertext_p.h"
#include "identify_keys_p.h"
#include "qt/byte_arrays_p.h"
#include "qt/key_text_p.h"

#include <QCryptographicHash>

#include <algorithm>
#include <utility>

namespace textdes {

namespace {

// The key as the engine uses it, three keys of 8: single DES is K K K,
// two-key K1 K2 K1; and as E(K3, D(K2, E(K1))) is single DES under K3 when
// K1 = K2 and under K1 when K2 = K3 (PHP's zero-filled 8-byte key), those
// are K K K too. Two choices with the same are one dialect.
ByteVector effectiveKey(const ByteVector& key)
{
    ByteVector full(24);
    // A 16-byte key wraps to its first 8 bytes from index 16 on, and an 8-byte key repeats three
    // times. The key must have 8, 16 or 24 bytes for the indexes to hold.
    for (std::size_t i = 0; i < 24; ++i)
        full[i] = key[key.size() == 24 ? i : (key.size() == 16 ? (i < 16 ? i : i - 16) : i % 8)];
    const auto part = [&](std::size_t n) { return full.begin() + static_cast<std::ptrdiff_t>(8 * n); };
    if (std::equal(part(0), part(1), part(1)))
        for (std::size_t n = 0; n < 2; ++n)
            std::copy(part(2), part(3), part(n));
    else if (std::equal(part(1), part(2), part(2)))
        for (std::size_t n = 1; n < 3; ++n)
            std::copy(part(0), part(1), part(n));
    return full;
}

// Takes the first size bytes, or all of them followed by zeros: 20 bytes cut to 16 lose the last
// 4, and filled to 24 gain 4 zeros.
ByteVector cutOrFill(const ByteVector& bytes, std::size_t size)
{
    ByteVector key(size);
    std::copy_n(bytes.begin(), std::min(size, bytes.size()), key.begin());
    return key;
}

ByteVector hashOf(QCryptographicHash::Algorithm algorithm, const QByteArray& text)
{
    const QByteArray hash = QCryptographicHash::hash(text, algorithm);
    return ByteVector(hash.cbegin(), hash.cend());
}

// Copies of a key and its hashes, cleared when they go.
struct Cleared {
    ByteVector bytes;
    ~Cleared() { secureZero(bytes.data(), bytes.size()); }
};
// Holds a reference, so it also clears the entries added after it was made.
struct ClearedAll {
    std::vector<ByteVector>& all;
    ~ClearedAll()
    {
        for (ByteVector& bytes : all)
            secureZero(bytes.data(), bytes.size());
    }
};

} // namespace

std::vector<KeyChoice> keyChoices(const KeyMaterial& material)
{
    std::vector<KeyChoice> choices;
    std::vector<ByteVector> seen;
    // Declared after seen, so it is destroyed first, while the vectors still exist, and it covers
    // both returns.
    const ClearedAll seenCleared{seen};
    const auto add = [&](KeyForm form, ByteVector key) {
        // The effective key serves only for comparison; the choice keeps the key in its own
        // length, which sets the key size and the cipher name later on.
        ByteVector effective = effectiveKey(key);
        if (std::find(seen.begin(), seen.end(), effective) != seen.end())
            return;
        seen.push_back(std::move(effective));
        choices.push_back({form, std::move(key)});
    };
    const Cleared givenCopy{bytesOf(material.key)};
    const ByteVector& given = givenCopy.bytes;
    const std::size_t length = given.size();
    if (!material.keyIsText) {
        if (length == 8 || length == 16 || length == 24)
            add(KeyForm::Bytes, given);
        if (length == 16) {
            ByteVector zero = cutOrFill(given, 24);
            add(KeyForm::K1K2Zero, std::move(zero));
        }
        // Several of these repeat an earlier choice and are dropped by add(). For an 8-byte key K,
        // size 8 repeats Bytes and size 24 gives K 0 0, which is K again, but size 16 gives K 0 K
        // and stays.
        for (const std::size_t size : {8, 16, 24})
            add(KeyForm::PhpZeroFill, cutOrFill(given, size));
        return choices;
    }
    const KeyBytes classBytes(QString::fromUtf8(material.key));
    ByteVector classKey(classBytes.data(), classBytes.data() + classBytes.size());
    // The size is rounded down to a key size, so 20 bytes use the first 16, while fewer than 8 are
    // filled with zeros to 8.
    const std::size_t classSize = classKey.size() >= 24 ? 24 : classKey.size() >= 16 ? 16 : 8;
    add(KeyForm::ClassRule, cutOrFill(classKey, classSize));
    secureZero(classKey.data(), classKey.size());
    for (const std::size_t size : {8, 16, 24})
        add(KeyForm::PhpZeroFill, cutOrFill(given, size));
    if (length == 16) {
        ByteVector k1k2k1 = cutOrFill(given, 24);
        std::copy_n(given.begin(), 8, k1k2k1.begin() + 16);
        add(KeyForm::K1K2K1, std::move(k1k2k1));
        add(KeyForm::K1K2Zero, cutOrFill(given, 24));
    }
    {
        // The text may itself be a key written in hex: 16, 32 or 48 digits give 8, 16 or 24 bytes.
        // Text that does not decode, or decodes to another length, adds nothing.
        ByteVector hex;
        const Base64Decoding decoding = decodeStrict(TextEncoding::Hex, given.data(), given.size(), hex);
        if (decoding.error == Base64Error::None && (hex.size() == 8 || hex.size() == 16 || hex.size() == 24))
            add(KeyForm::Hex, hex);
    }
    const Cleared md5Copy{hashOf(QCryptographicHash::Md5, material.key)};
    // An MD5 hash has 16 bytes, exactly a two-key key, so it goes in whole.
    add(KeyForm::Md5TwoKey, md5Copy.bytes);
    add(KeyForm::Md5Cut, cutOrFill(md5Copy.bytes, 8));
    const Cleared sha1Copy{hashOf(QCryptographicHash::Sha1, material.key)};
    const ByteVector& sha1 = sha1Copy.bytes;
    // SHA-1 gives 20 bytes, too few for a 24-byte key, so only the two smaller sizes are cut from
    // it.
    for (const std::size_t size : {8, 16})
        add(KeyForm::Sha1Cut, cutOrFill(sha1, size));
    const Cleared sha256Copy{hashOf(QCryptographicHash::Sha256, material.key)};
    const ByteVector& sha256 = sha256Copy.bytes;
    for (const std::size_t size : {8, 16, 24})
        add(KeyForm::Sha256Cut, cutOrFill(sha256, size));
    return choices;
}

std::vector<IvChoice> ivChoices(const KeyMaterial& material, const ByteVector& key)
{
    std::vector<IvChoice> choices;
    const auto add = [&](IvSource source, ByteVector iv) {
        for (const IvChoice& earlier : choices)
            if (earlier.iv == iv)
                return;
        choices.push_back({source, std::move(iv)});
    };
    // An IV given as bytes counts only at exactly one block. Any other length is passed over
    // without an error, and the zero and key IVs are still tried.
    if (material.iv) {
        if (material.ivIsText) {
            const KeyBytes bytes(QString::fromUtf8(*material.iv));
            add(IvSource::Given, ByteVector(bytes.data(), bytes.data() + block));
        } else if (material.iv->size() == static_cast<int>(block)) {
            add(IvSource::Given, bytesOf(*material.iv));
        }
    }
    add(IvSource::Zero, ByteVector(block));
    // The key must be at least one block long, which the key sizes of KeyChoice ensure.
    add(IvSource::Key, ByteVector(key.begin(), key.begin() + block));
    return choices;
}

std::vector<DerivationChoice> derivationChoices(const IdentifyOptions& options)
{
    std::vector<DerivationChoice> choices;
    // The 0 is a placeholder, as this derivation takes no iteration count here.
    for (const Digest digest : {Digest::Sha256, Digest::Md5, Digest::Sha1})
        choices.push_back({Derivation::BytesToKey, digest, 0});
    if (!options.tryPassphraseDerivations)
        return choices;
    QList<int> counts{1, 1000, 10000};
    // Counts below 1 and repeats are skipped: extra counts of 5000, 1000 and 0 leave 1, 1000, 5000
    // and 10000, which makes 12 PBKDF2 choices with the three digests.
    for (const int count : options.extraIterations)
        if (count >= 1 && !counts.contains(count))
            counts.append(count);
    // Rising order matters to identify(): when its time budget runs out, the costliest counts are
    // the ones left untried.
    std::sort(counts.begin(), counts.end());
    for (const int count : counts)
        for (const Digest digest : {Digest::Sha256, Digest::Sha1, Digest::Sha512})
            choices.push_back({Derivation::Pbkdf2, digest, count});
    return choices;
}

} // namespace textdes
