// SPDX-License-Identifier: MIT

#include <textdes/textdes.h>

#include "api/conversions_p.h"
#include "api/key_access_p.h"
#include "api/results_p.h"
#include "core/memory/byte_vector.h"
#include "core/memory/secure_zero.h"
#include "qt/byte_arrays_p.h"
#include "qt/checked_rule_p.h"
#include "qt/key_text_p.h"
#include "qt/passphrase_p.h"
#include "qt/utf8_text_p.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

namespace textdes {

namespace {

// DES, two-key and three-key Triple-DES: the one rule for a key's length,
// which the tool asks through KeyLength rather than restates.
bool isKeySize(qsizetype size)
{
    // Status checks ask this before a key is used, and it holds later copies to the 24 bytes that
    // KeyData has room for.
    return size == 8 || size == 16 || size == 24;
}

// Why a passphrase and its options make no key, or Ok.
Status passphraseStatus(int keySize, const PassphraseOptions& options)
{
    // The first failure is the one reported: a 10-byte key size with 0 iterations gives KeyLength.
    if (!isKeySize(keySize))
        return Status::KeyLength;
    // bytesToKey takes no iteration count, so a 0 there does no harm and passes.
    if (options.derivation == Derivation::Pbkdf2 && options.iterations < 1)
        return Status::IterationCount;
    // An empty salt asks for a fresh one, so it passes; 7 or 9 bytes do not. Without salting the
    // field is ignored.
    if (options.salted && !options.salt.isEmpty() && options.salt.size() != 8)
        return Status::SaltLength;
    return Status::Ok;
}

} // namespace

// A salted passphrase's ciphertext goes behind "Salted__" and its salt: the
// caller's, or a fresh one.
void saltedHeader(const Key& key, ByteVector& salt, ByteVector& header)
{
    // givenSalt reads through the passphrase pointer, which is null for a key of bytes, so
    // salted() must come first. For other keys both outputs stay as they were passed in.
    if (KeyAccess::salted(key)) {
        // The salt goes back to the caller as well as into the header: the key must be derived
        // with the very bytes written here, or the ciphertext cannot be read again.
        salt = KeyAccess::givenSalt(key).empty() ? freshSalt() : KeyAccess::givenSalt(key);
        header.assign(saltedMagic, saltedMagic + saltedMagicSize);
        header.insert(header.end(), salt.begin(), salt.end());
    }
}

Outcome<> encryptionFits(const Key& key, std::size_t size, const Options& options, int maximumSize)
{
    // The header's size follows from the key alone, so no salt has to be made to ask.
    const std::size_t headerSize = KeyAccess::salted(key) ? saltedMagicSize + saltSize : 0;
    return checkedEncryptionFits(size, cipherOptions(options), headerSize, textEncoding(options.encoding),
                                 maximumSize);
}

Key Key::fromText(const QString& key, const QString& iv)
{
    // A lone surrogate has no bytes of its own: Qt 5 and Qt 6 write
    // different ones, so the key would differ between the builds.
    if (const std::optional<LoneSurrogate> lone = loneSurrogate(key))
        return KeyAccess::refused(Status::NotUtf16, notUtf16Text(NamedText::Key, *lone));
    // The key is looked at first, so with a lone surrogate in both the message names the key.
    if (const std::optional<LoneSurrogate> lone = loneSurrogate(iv))
        return KeyAccess::refused(Status::NotUtf16, notUtf16Text(NamedText::Iv, *lone));
    ByteVector keyBuffer = keyBytes(key);
    // Declared right after its buffer, so the bytes are cleared on leaving, once make has copied
    // them.
    const WipedOnExit wipeKey(keyBuffer);
    ByteVector ivBuffer = keyBytes(iv);
    const WipedOnExit wipeIv(ivBuffer);
    return KeyAccess::make(keyBuffer, ivBuffer, Status::Ok);
}

Key Key::fromBytes(const QByteArray& key, const QByteArray& iv)
{
    // A wrong key length hides a wrong IV length.
    const Status status = !isKeySize(key.size()) ? Status::KeyLength
        : iv.size() != 8                         ? Status::IvLength
                                                 : Status::Ok;
    ByteVector keyBytes = bytesOf(key);
    const WipedOnExit wipeKey(keyBytes);
    ByteVector ivBytes = bytesOf(iv);
    const WipedOnExit wipeIv(ivBytes);
    // make copies bytes under Status::Ok alone, so a key or IV of the wrong length is not read
    // past its end.
    return KeyAccess::make(keyBytes, ivBytes, status);
}

Key Key::fromPassphrase(const QByteArray& passphrase, int keySize, const PassphraseOptions& options)
{
    auto made = std::make_shared<KeyData>();
    // A refused passphrase is not stored, so isPassphrase() is false for such a key.
    made->status = passphraseStatus(keySize, options);
    if (made->status == Status::Ok) {
        made->keySize = keySize;
        // Nothing is derived yet: KeyAccess does that later, when a ciphertext's salt is known.
        made->passphrase = std::make_unique<const PassphraseKey>(bytesOf(passphrase), options);
    }
    return KeyAccess::make(std::move(made));
}

Key::Key(const Key& other) noexcept = default;
Key& Key::operator=(const Key& other) noexcept = default;
Key::~Key() = default;

Status Key::status() const noexcept
{
    return d->status;
}

bool Key::isPassphrase() const noexcept
{
    return d->passphrase != nullptr;
}

DerivedKey deriveKey(const QByteArray& passphrase, int keySize, const PassphraseOptions& options)
{
    DerivedKey result;
    result.status = passphraseStatus(keySize, options);
    if (result.status != Status::Ok) {
        result.errorString = statusText(result.status);
        return result;
    }
    const PassphraseKey derivation(bytesOf(passphrase), options);
    ByteVector salt;
    if (options.salted)
        salt = derivation.salt.empty() ? freshSalt() : derivation.salt;
    constexpr int ivSize = 8;
    // A keySize of 24 asks for 32 bytes: the first 24 are the key, the last 8 the IV.
    const auto size = static_cast<std::size_t>(keySize + ivSize);
    ByteVector derived = derivation.derived(salt, size);
    const WipedOnExit wipeDerived(derived);
    result.salt = byteArrayOf(salt);
    // These are copies, which outlive the wiping of `derived` and are the caller's to clear.
    result.key = QByteArray(reinterpret_cast<const char*>(derived.data()), keySize);
    result.iv = QByteArray(reinterpret_cast<const char*>(derived.data()) + keySize, ivSize);
    return result;
}

} // namespace textdes
