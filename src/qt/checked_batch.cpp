// SPDX-License-Identifier: MIT

#include "qt/checked_batch_p.h"

#include "core/cipher/chains.h"
#include "core/cipher/padding.h"
#include "core/memory/secure_zero.h"

#include <optional>

namespace textdes {

namespace {

constexpr std::size_t blockSize = 8;

// Zero padding under the checked rule only fills the last block; the
// others add a whole block to whole blocks (see CipherStream::finish).
bool addsBlock(PaddingScheme scheme)
{
    return scheme != PaddingScheme::NoPadding && scheme != PaddingScheme::ZeroPadding;
}

} // namespace

// Under a padding that adds a block, 13 bytes give 13 - 5 + 8 = 16, 16 give 24 and 0 give 8. Zero
// padding also takes 13 to 16 but leaves 16 and 0 as they are.
std::size_t checkedPaddedSize(std::size_t size, PaddingScheme scheme)
{
    if (scheme == PaddingScheme::NoPadding || (!addsBlock(scheme) && size % blockSize == 0))
        return size;
    return size - size % blockSize + blockSize;
}

CheckedBatch::CheckedBatch(CipherDirection direction, const CipherOptions& options,
                           const std::vector<BatchMessage>& messages)
    : m_direction(direction)
    , m_options(options)
{
    // Each message keeps the caller's IV pointer, not a copy, so the IV bytes must outlive run().
    m_messages.reserve(messages.size());
    std::size_t total = 0;
    for (const BatchMessage& message : messages) {
        // Room for the padding is set aside here, so run() can write it in place without touching
        // the next message. Under a padding that adds a block, plaintexts of 5 and 8 bytes sit at
        // offsets 0 and 8 in a buffer of 24.
        const std::size_t room = direction == CipherDirection::Encrypt
            ? checkedPaddedSize(message.size, options.scheme)
            : message.size;
        m_messages.push_back({total, message.size, message.size, message.iv, Status::Ok});
        total += room;
    }
    m_buffer.resize(total);
}

CheckedBatch::~CheckedBatch()
{
    secureZero(m_buffer.data(), m_buffer.size());
}

void CheckedBatch::run(const std::uint8_t* key, std::size_t keySize)
{
    const PaddingScheme scheme = m_options.scheme;
    std::vector<BlockChain> chains;
    chains.reserve(m_messages.size());
    for (Message& message : m_messages) {
        std::size_t size = message.given;
        if (m_direction == CipherDirection::Encrypt) {
            size = checkedPaddedSize(message.given, scheme);
            // Nothing is written when the size is unchanged, as for whole blocks under zero
            // padding.
            if (size > message.given)
                writePadding(scheme, m_buffer.data() + message.offset + message.given,
                             static_cast<std::uint32_t>(size - message.given));
        }
        message.size = size;
        // The division drops a remainder, so an unpadded message has to come in whole blocks.
        chains.push_back({m_buffer.data() + message.offset, size / blockSize, message.iv});
    }
    desCipherChains(m_direction, m_options.mode, key, keySize, chains.data(), chains.size());
    if (m_direction == CipherDirection::Encrypt)
        return;
    for (Message& message : m_messages) {
        if (message.size == 0) {
            // Without padding, or with zero padding, an empty ciphertext is a valid empty
            // plaintext and stays Ok.
            if (addsBlock(scheme))
                message.status = Status::EmptyCiphertext;
            continue;
        }
        std::uint8_t* bytes = m_buffer.data() + message.offset;
        const std::optional<std::size_t> length = lengthWithoutPadding(scheme, bytes, message.size);
        if (!length) {
            // What a wrong key deciphers may still be most of a plaintext.
            secureZero(bytes, message.size);
            message.size = 0;
            message.status = Status::BadPadding;
            continue;
        }
        // Only the reported length shrinks; offsets and buffer stay as they are, and the
        // destructor clears the full buffer.
        message.size = *length;
    }
}

} // namespace textdes
