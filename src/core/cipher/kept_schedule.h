// SPDX-License-Identifier: MIT

#pragma once

// The schedule of the last key a thread used, kept for its next call: a
// program that makes many short calls under one key then builds the subkeys
// once. The key's bytes are compared in constant time, and a schedule is
// wiped when another key replaces it and when it is destroyed, at thread
// exit. blocks.cpp keeps one per transform and direction, and frees them
// when the thread ends.

#include "core/cipher/cipher_types.h"
#include "core/cipher/triple_des.h"
#include "core/memory/secure_zero.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

namespace textdes {

// For tests: `observer` is called on the thread concerned with a kept
// schedule's storage once it is wiped, when another key replaces it or the
// thread ends; nullptr stops it.
using ScheduleWipeObserver = void (*)(const void* storage, std::size_t size);
void observeScheduleWipes(ScheduleWipeObserver observer);
void reportScheduleWipe(const void* storage, std::size_t size);

template <typename Transform>
class KeptSchedule {
public:
    using Cipher = BlockCipher<Transform>;

    KeptSchedule() = default;
    KeptSchedule(const KeptSchedule&) = delete;
    KeptSchedule& operator=(const KeptSchedule&) = delete;
    ~KeptSchedule() { forget(); }

    // The cipher of `key` (`keySize` bytes, 8 or more, as BlockCipher takes
    // them) in `direction`, built unless it is the one kept. The bytes past
    // those the key's length uses do not count.
    const Cipher& cipher(CipherDirection direction, const std::uint8_t* key, std::size_t keySize)
    {
        const std::size_t used = keySize >= 24 ? 24 : keySize >= 16 ? 16 : 8;
        // Every byte is looked at whatever the first difference, so the time
        // says nothing of where the keys part.
        unsigned difference = m_used == used ? 0 : 1;
        for (std::size_t i = 0; i < used; ++i)
            difference |= static_cast<unsigned>(key[i] ^ m_kept.key[i]);
        if (difference != 0) {
            forget();
            std::copy_n(key, used, m_kept.key);
            new (m_kept.cipher) Cipher(direction, key, used);
            m_used = used;
        }
        return *std::launder(reinterpret_cast<const Cipher*>(m_kept.cipher));
    }

private:
    void forget()
    {
        if (m_used == 0)
            return;
        std::launder(reinterpret_cast<Cipher*>(m_kept.cipher))->~Cipher();
        m_used = 0;
        secureZero(&m_kept, sizeof m_kept);
        reportScheduleWipe(&m_kept, sizeof m_kept);
    }

    struct Kept {
        std::uint8_t key[24];
        alignas(Cipher) unsigned char cipher[sizeof(Cipher)];
    };
    Kept m_kept{};
    std::size_t m_used = 0; // 0 while nothing is kept
};

} // namespace textdes
