// SPDX-License-Identifier: MIT

#pragma once

// What a Key holds and how the operations read it: its bytes, or a
// passphrase whose key and IV are derived with each ciphertext's salt.

#include "core/cipher/cipher_types.h"
#include "core/memory/byte_vector.h"
#include "core/memory/secure_zero.h"
#include "qt/byte_arrays_p.h"
#include "qt/outcome_p.h"
#include "qt/passphrase_p.h"

#include <textdes/textdes.h>

#include <QCryptographicHash>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace textdes {

// A passphrase and how to derive from it, cleared when the last key that
// shares it goes.
struct PassphraseKey {
    PassphraseKey(ByteVector bytes, const PassphraseOptions& options)
        : passphrase(std::move(bytes))
        , derivation(options.derivation)
        , digest(digestAlgorithm(options.digest))
        , iterations(options.iterations)
        , salt(options.salted ? bytesOf(options.salt) : ByteVector())
        , salted(options.salted)
    {
    }
    PassphraseKey(const PassphraseKey&) = delete;
    PassphraseKey& operator=(const PassphraseKey&) = delete;

    ByteVector passphrase;
    WipedOnExit<ByteVector> wipePassphrase{passphrase};
    Derivation derivation;
    QCryptographicHash::Algorithm digest;
    int iterations;
    ByteVector salt; // the caller's, for every encryption; empty for a fresh one each time
    bool salted;     // false: no header, no salt

    // The derived key and IV, `size` bytes, which the caller clears.
    ByteVector derived(const ByteVector& withSalt, std::size_t size) const
    {
        return derivation == Derivation::Pbkdf2 ? pbkdf2(digest, passphrase, withSalt, iterations, size)
                                                : bytesToKey(digest, passphrase, withSalt, size);
    }
};

// What a Key holds, made once and shared by its copies; the bytes are
// cleared when the last copy goes.
struct KeyData {
    KeyData() = default;
    KeyData(const KeyData&) = delete;
    KeyData& operator=(const KeyData&) = delete;
    ~KeyData()
    {
        secureZero(key, sizeof key);
        secureZero(iv, sizeof iv);
    }

    unsigned char key[24] = {};
    unsigned char iv[8] = {};
    int keySize = 8; // 8, 16 or 24
    Status status = Status::Ok;
    QString errorString; // the words for a status that names its place (NotUtf16); else empty
    std::unique_ptr<const PassphraseKey> passphrase;
};

// The key's bytes as the steps take them, cleared when they go. A passphrase
// key's are derived with the salt, as many bytes as `openssl enc` derives
// for the cipher: the key's, and the IV's in CBC (ECB has none; its IV here
// is never read).
struct KeyAccess {
    explicit KeyAccess(const Key& key, const ByteVector& salt = {}, ChainMode mode = ChainMode::CBC)
        : keyBytes(key.d->key, key.d->key + key.d->keySize)
        , ivBytes(key.d->iv, key.d->iv + sizeof key.d->iv)
    {
        if (!key.d->passphrase)
            return;
        const PassphraseKey& passphrase = *key.d->passphrase;
        const auto keySize = static_cast<std::size_t>(key.d->keySize);
        const std::size_t size = keySize + (mode == ChainMode::CBC ? ivBytes.size() : 0);
        ByteVector derived = passphrase.derived(salt, size);
        const WipedOnExit wipeDerived(derived);
        std::copy_n(derived.begin(), keySize, keyBytes.begin());
        std::copy(derived.begin() + keySize, derived.end(), ivBytes.begin());
    }
    KeyAccess(const KeyAccess&) = delete;
    KeyAccess& operator=(const KeyAccess&) = delete;

    ByteVector keyBytes;
    ByteVector ivBytes;
    WipedOnExit<ByteVector> wipeKey{keyBytes};
    WipedOnExit<ByteVector> wipeIv{ivBytes};

    static Key make(const ByteVector& key, const ByteVector& iv, Status status)
    {
        auto made = std::make_shared<KeyData>();
        made->status = status;
        if (status == Status::Ok) {
            // A longer key text counts as its first 24 bytes, as in the engine.
            const std::size_t keySize = std::min<std::size_t>(key.size() / 8, 3) * 8;
            std::copy_n(key.begin(), keySize, made->key);
            std::copy_n(iv.begin(), sizeof made->iv, made->iv);
            made->keySize = static_cast<int>(keySize);
        }
        return Key(std::move(made));
    }

    static Key make(std::shared_ptr<const KeyData> data) { return Key(std::move(data)); }

    // A key that cannot be used, in words that say where.
    static Key refused(Status status, QString errorString)
    {
        auto made = std::make_shared<KeyData>();
        made->status = status;
        made->errorString = std::move(errorString);
        return Key(std::move(made));
    }
    static const QString& errorString(const Key& key) { return key.d->errorString; }

    // Whether the key's ciphertexts begin with "Salted__" and the salt.
    static bool salted(const Key& key) { return key.d->passphrase && key.d->passphrase->salted; }
    // The salt the caller gave for every encryption, or nothing.
    static const ByteVector& givenSalt(const Key& key) { return key.d->passphrase->salt; }
};

// A salted passphrase's ciphertext goes behind "Salted__" and its salt: the
// caller's, or a fresh one.
void saltedHeader(const Key& key, ByteVector& salt, ByteVector& header);

// Whether the key's encryption of `size` bytes in `options` fits what the
// result can hold, a byte array or a string of `maximumSize`, that header
// counted (see checkedEncryptionFits): asked before the plaintext is read.
Outcome<> encryptionFits(const Key& key, std::size_t size, const Options& options,
                         int maximumSize = maximumByteArraySize);

} // namespace textdes
