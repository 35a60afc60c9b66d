// SPDX-License-Identifier: MIT

#pragma once

// Single DES or Triple-DES by the key's length, over any of the transforms.
//
// A transform is a type with:
//   available
//       whether this build has it (the bitsliced one needs SSE2);
//   Schedule, buildSchedule(key, direction, schedule)
//       one 8-byte key's subkeys as the transform applies them, in the order
//       of one direction, written in place;
//   width
//       how many blocks it takes at once when they do not depend on one another;
//   cipherBlocks(passes, passCount, source, target, count)
//       each of `count` blocks through the passes on its own;
// and, for a transform that takes one block at a time (not the bitsliced one),
//   Block, enter(word), leave(block), feedback(block), cipherBlock(passes, passCount, block)
//       a block in the transform's working form, in from a big-endian word and
//       out to one; the working form of the ciphertext a block leaves as; one
//       block through the passes. Blocks XOR in the working form.
// ecb.h and cbc.h build the modes on a BlockCipher of any of them.

#include "core/cipher/cipher_types.h"
#include "core/memory/byte_vector.h"
#include "core/memory/secure_zero.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace textdes {

// A key of 8 to 15 bytes is single DES (bytes 0..7), 16 to 23 two-key
// Triple-DES (K1, K2, K1), 24 or more three-key Triple-DES; bytes behind
// those are ignored. Triple-DES is EDE: the middle pass runs the other way,
// and to decrypt the key order is reversed.
template <typename Transform>
class BlockCipher {
public:
    using Schedule = typename Transform::Schedule;

    // `key` holds at least 8 bytes.
    BlockCipher(CipherDirection direction, const ByteVector& key)
        : BlockCipher(direction, key.data(), key.size())
    {
    }

    // `keySize` is at least 8.
    BlockCipher(CipherDirection direction, const std::uint8_t* key, std::size_t keySize)
        : m_passCount(keySize >= 16 ? 3 : 1)
    {
        const std::size_t keyCount = std::min<std::size_t>(keySize / 8, 3);
        // Keying option 2 (two keys) uses K1 again as K3.
        const std::uint8_t* k1 = key;
        const std::uint8_t* k2 = key + 8;
        const std::uint8_t* k3 = keyCount == 3 ? key + 16 : k1;
        if (m_passCount == 1) {
            Transform::buildSchedule(k1, direction, m_schedules[0]);
        } else {
            const bool encrypt = direction == CipherDirection::Encrypt;
            Transform::buildSchedule(encrypt ? k1 : k3, direction, m_schedules[0]);
            Transform::buildSchedule(k2, opposite(direction), m_schedules[1]);
            Transform::buildSchedule(encrypt ? k3 : k1, direction, m_schedules[2]);
        }
    }

    BlockCipher(const BlockCipher&) = delete;
    BlockCipher& operator=(const BlockCipher&) = delete;
    // Only the passes in use were ever set.
    ~BlockCipher() { secureZero(m_schedules.data(), m_passCount * sizeof(Schedule)); }

    void cipherBlocks(const std::uint8_t* source, std::uint8_t* target, std::size_t count) const
    {
        Transform::cipherBlocks(m_schedules.data(), m_passCount, source, target, count);
    }

    template <typename Block>
    void cipherBlock(Block& block) const
    {
        Transform::cipherBlock(m_schedules.data(), m_passCount, block);
    }

private:
    std::size_t m_passCount;
    std::array<Schedule, 3> m_schedules; // the first m_passCount are set
};

} // namespace textdes
