// SPDX-License-Identifier: MIT

#pragma once

// HMAC (RFC 2104) with its keyed states made once: the hash's state after
// the key XOR ipad block and after the key XOR opad block. Each message then
// costs its own blocks and the outer hash's one, and PBKDF2's iterations,
// one digest long, cost two compressions each. The states depend on the
// key and are cleared with the object.

#include "core/hash/hash_function.h"
#include "core/memory/secure_zero.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace textdes {

template <typename Function>
class KeyedHash {
public:
    using State = typename Function::State;
    using Block = typename Function::Block;
    static constexpr std::size_t blockSize = Function::blockSize;

    KeyedHash(const Function& function, const std::uint8_t* key, std::size_t keySize)
        : m_function(function)
        , m_inner(function.initial)
        , m_outer(function.initial)
    {
        // A key longer than a block is its digest.
        Block padded{};
        const WipedOnExit wipePadded(padded);
        if (keySize > blockSize)
            hashBytes(function, key, keySize, padded.data());
        else
            std::copy_n(key, keySize, padded.begin());
        for (std::uint8_t& byte : padded)
            byte ^= 0x36;
        function.compress(m_inner.data(), padded.data(), 1);
        for (std::uint8_t& byte : padded)
            byte ^= 0x36 ^ 0x5C;
        function.compress(m_outer.data(), padded.data(), 1);
    }
    KeyedHash(const KeyedHash&) = delete;
    KeyedHash& operator=(const KeyedHash&) = delete;
    ~KeyedHash()
    {
        secureZero(&m_inner, sizeof m_inner);
        secureZero(&m_outer, sizeof m_outer);
    }

    const Function& function() const { return m_function; }
    std::size_t digestSize() const { return m_function.digestSize; }

    // The MAC of `size` bytes at `message`, digestSize() bytes.
    void mac(const std::uint8_t* message, std::size_t size, std::uint8_t* into) const
    {
        State state = m_inner;
        const WipedOnExit wipeState(state);
        std::array<std::uint8_t, sizeof(State)> inner;
        const WipedOnExit wipeInner(inner);
        finishHash(m_function, state, blockSize, message, size, inner.data());
        state = m_outer;
        finishHash(m_function, state, blockSize, inner.data(), m_function.digestSize, into);
    }

    // The blocks that end a one-digest message after the keyed block: the
    // message's place at the front, then its padding and length, which
    // stay. PBKDF2 keeps one for the inner hash and one for the outer.
    Block digestBlock() const
    {
        Block block{};
        const Block unused{};
        padBlock<Function>(unused.data(), m_function.digestSize, blockSize + m_function.digestSize,
                           block.data());
        return block;
    }

    // The MAC of the digest at the front of `inner`, into `state` (whose
    // leading words are the MAC); `outer` is a digestBlock() for its use.
    void macOfDigest(const Block& inner, Block& outer, State& state) const
    {
        state = m_inner;
        m_function.compress(state.data(), inner.data(), 1);
        storeDigest(state, m_function.digestSize, outer.data());
        state = m_outer;
        m_function.compress(state.data(), outer.data(), 1);
    }

private:
    Function m_function;
    State m_inner;
    State m_outer;
};

} // namespace textdes
