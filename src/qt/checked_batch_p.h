// SPDX-License-Identifier: MIT

#pragma once

// The checked rule on many messages of one key at once: each padded, or its
// padding checked and taken off, as encryptChecked and decipherChecked do it
// for one, and the blocks of all of them through one desCipherChains call,
// which builds the key schedule once and runs the chains side by side.

#include "core/cipher/cipher_types.h"
#include "core/memory/byte_vector.h"

#include <textdes/status.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace textdes {

// The bytes encryptChecked enciphers for a plaintext of `size` bytes: the
// plaintext and its padding under the checked rule.
std::size_t checkedPaddedSize(std::size_t size, PaddingScheme scheme);

// One message of a batch: its size (a plaintext's that checkedEncryptionFits,
// or a ciphertext's whole blocks, as decodeChecked leaves them) and, for CBC,
// the 8 bytes that start its chain, read by run().
struct BatchMessage {
    std::size_t size = 0;
    const std::uint8_t* iv = nullptr;
};

// The messages in one buffer, allocated once (so that no copy of a
// plaintext is left behind in freed memory) and cleared when it goes.
class CheckedBatch {
public:
    CheckedBatch(CipherDirection direction, const CipherOptions& options,
                 const std::vector<BatchMessage>& messages);
    CheckedBatch(const CheckedBatch&) = delete;
    CheckedBatch& operator=(const CheckedBatch&) = delete;
    ~CheckedBatch();

    // Where message `i`'s bytes are written before run(), its size of them.
    std::uint8_t* data(std::size_t i) { return m_buffer.data() + m_messages[i].offset; }

    // Encrypting: pads every plaintext, then enciphers all. Decrypting:
    // deciphers all, then checks and takes off each one's padding: a message
    // whose padding is not well formed is cleared and says BadPadding, no
    // bytes under a padding that always adds some EmptyCiphertext.
    void run(const std::uint8_t* key, std::size_t keySize);

    // After run(): message `i`'s ciphertext or plaintext, and its status.
    const std::uint8_t* bytes(std::size_t i) const { return m_buffer.data() + m_messages[i].offset; }
    std::size_t size(std::size_t i) const { return m_messages[i].size; }
    Status status(std::size_t i) const { return m_messages[i].status; }

private:
    struct Message {
        std::size_t offset;
        std::size_t given; // the bytes written at data()
        std::size_t size;  // after run()
        const std::uint8_t* iv;
        Status status;
    };

    CipherDirection m_direction;
    CipherOptions m_options;
    std::vector<Message> m_messages;
    ByteVector m_buffer;
};

} // namespace textdes
