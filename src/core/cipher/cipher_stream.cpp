// SPDX-License-Identifier: MIT

#include "core/cipher/cipher_stream.h"

#include "core/cipher/blocks.h"
#include "core/cipher/padding.h"
#include "core/memory/secure_zero.h" // a bad padding's bytes

#include <algorithm>
#include <optional>

namespace textdes {

// Both directions meet in update(), which hands whole blocks to desCipherInPlace and lets it move
// m_chain on to the last ciphertext block. finish() pads the tail before that call when
// encrypting, and looks at the padding after it when decrypting. m_taken spans all calls, so
// finish() can tell an empty message from an empty last piece. Nothing resets the chain or the
// count, so a stream serves one message.
CipherStream::CipherStream(CipherDirection direction, const CipherOptions& options, PaddingRule rule,
                           const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv)
    : m_direction(direction)
    , m_options(options)
    , m_rule(rule)
    , m_key(key)
    , m_keySize(keySize)
{
    // ECB may come with an empty IV, whose pointer must not be read.
    if (options.mode != ChainMode::ECB)
        std::copy_n(iv, blockSize, m_chain);
}

void CipherStream::update(std::uint8_t* data, std::size_t count)
{
    desCipherInPlace(m_direction, m_options.mode, m_key, m_keySize, m_chain, data, count);
    m_taken += count * blockSize;
}

StreamEnd CipherStream::finish(std::uint8_t* data, std::size_t& size)
{
    const PaddingScheme scheme = m_options.scheme;
    const bool unpadded = scheme == PaddingScheme::NoPadding;
    // Checked zero padding only fills the last block, as .NET and PHP have it.
    const bool addsBlock
        = !unpadded && !(scheme == PaddingScheme::ZeroPadding && m_rule == PaddingRule::Checked);
    const std::uint64_t total = m_taken + size;
    if (m_direction == CipherDirection::Encrypt) {
        if (unpadded && total % blockSize != 0)
            return StreamEnd::NotWholeBlocks;
        if (total == 0 && m_rule == PaddingRule::Class) // the class writes no text for no bytes
            return StreamEnd::Done;
        std::size_t padded = size;
        if (!unpadded && (addsBlock || size % blockSize != 0)) {
            // Rounds down to whole blocks, then adds one: 13 bytes become 16 with 3 of padding, 16
            // become 24 with 8.
            padded = size - size % blockSize + blockSize;
            writePadding(scheme, data + size, static_cast<std::uint32_t>(padded - size));
        }
        update(data, padded / blockSize);
        // update() counted the padding as well; without this, taken() would give 16 for a 13-byte
        // plaintext.
        m_taken -= padded - size;
        size = padded;
        return StreamEnd::Done;
    }

    if (size % blockSize != 0)
        return StreamEnd::NotWholeBlocks;
    if (total == 0)
        return m_rule == PaddingRule::Checked && addsBlock ? StreamEnd::EmptyCiphertext : StreamEnd::Done;
    update(data, size / blockSize);
    // This rule never reports BadPadding; under other schemes size stays at the whole deciphered
    // length.
    if (m_rule == PaddingRule::Class) {
        if (scheme == PaddingScheme::PKCS5Padding)
            size = withoutPkcs5Padding(data, size);
        return StreamEnd::Done;
    }
    const std::optional<std::size_t> length = lengthWithoutPadding(scheme, data, size);
    if (!length) {
        // What a wrong key deciphers may still be most of a plaintext.
        secureZero(data, size);
        return StreamEnd::BadPadding;
    }
    size = *length;
    return StreamEnd::Done;
}

} // namespace textdes
