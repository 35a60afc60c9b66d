// SPDX-License-Identifier: MIT

#pragma once

// A hash of the SHA family as HMAC and PBKDF2 drive it: its chaining state,
// block, digest size and compression, so that a keyed state can be copied
// mid-message and a block of known layout compressed on its own. Header-only:
// the compressions are in sha1.cpp, sha256.cpp and sha512.cpp.

#include "core/memory/secure_zero.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace textdes {

template <typename WordType, std::size_t StateWords, std::size_t BlockBytes>
struct HashFunction {
    using Word = WordType;
    using State = std::array<Word, StateWords>;
    using Block = std::array<std::uint8_t, BlockBytes>;
    // `count` whole blocks into `state`.
    using Compress = void (*)(Word* state, const std::uint8_t* blocks, std::size_t count);

    static constexpr std::size_t blockSize = BlockBytes;
    // The message's length in bits ends the last block: 64 bits, 128 for
    // the 64-bit-word hashes.
    static constexpr std::size_t lengthSize = 2 * sizeof(Word);

    State initial;
    std::size_t digestSize; // the leading bytes of the state given out
    Compress compress;
};

using Sha1Function = HashFunction<std::uint32_t, 5, 64>;
using Sha256Function = HashFunction<std::uint32_t, 8, 64>;  // SHA-224 too
using Sha512Function = HashFunction<std::uint64_t, 8, 128>; // SHA-384 too

template <typename Word>
inline Word loadBigEndian(const std::uint8_t* bytes)
{
    Word word = 0;
    for (std::size_t i = 0; i < sizeof(Word); ++i)
        word = static_cast<Word>(word << 8) | bytes[i];
    return word;
}

template <typename Word>
inline void storeBigEndian(Word word, std::uint8_t* bytes)
{
    for (std::size_t i = 0; i < sizeof(Word); ++i)
        bytes[i] = static_cast<std::uint8_t>(word >> (8 * (sizeof(Word) - 1 - i)));
}

// The first `size` bytes of the state, a whole number of words for every
// digest of the family.
template <typename Word, std::size_t Words>
inline void storeDigest(const std::array<Word, Words>& state, std::size_t size, std::uint8_t* into)
{
    for (std::size_t i = 0; i < size / sizeof(Word); ++i)
        storeBigEndian(state[i], into + i * sizeof(Word));
}

// Writes the one block that ends a message whose last `size` bytes (fewer
// than a block's worth of room for them and the padding) are at `tail`.
template <typename Function>
inline void padBlock(const std::uint8_t* tail, std::size_t size, std::uint64_t totalBytes,
                     std::uint8_t* block)
{
    if (size != 0)
        std::memcpy(block, tail, size);
    block[size] = 0x80;
    std::memset(block + size + 1, 0, Function::blockSize - size - 1);
    storeBigEndian<std::uint64_t>(totalBytes << 3, block + Function::blockSize - 8);
    // The top 64 bits of a 128-bit length stay zero: no message here is 2^61 bytes.
}

// Hashes `size` bytes at `data` on from `state`, into which `doneBytes`
// (whole blocks) have gone already, and writes the digest. The state is
// left at its final value, which the caller clears with its own.
template <typename Function>
void finishHash(const Function& function, typename Function::State& state, std::uint64_t doneBytes,
                const std::uint8_t* data, std::size_t size, std::uint8_t* digest)
{
    constexpr std::size_t block = Function::blockSize;
    const std::size_t whole = size / block;
    if (whole != 0)
        function.compress(state.data(), data, whole);
    const std::size_t rest = size - whole * block;
    const std::uint64_t total = doneBytes + size;
    std::array<std::uint8_t, 2 * block> tail;
    const WipedOnExit wipeTail(tail);
    const std::size_t tailBlocks = rest + 1 + Function::lengthSize <= block ? 1 : 2;
    if (rest != 0)
        std::memcpy(tail.data(), data + whole * block, rest);
    tail[rest] = 0x80;
    std::memset(tail.data() + rest + 1, 0, tailBlocks * block - rest - 1);
    storeBigEndian<std::uint64_t>(total << 3, tail.data() + tailBlocks * block - 8);
    function.compress(state.data(), tail.data(), tailBlocks);
    storeDigest(state, function.digestSize, digest);
}

// The digest of `size` bytes at `data`.
template <typename Function>
void hashBytes(const Function& function, const std::uint8_t* data, std::size_t size, std::uint8_t* digest)
{
    typename Function::State state = function.initial;
    const WipedOnExit wipeState(state);
    finishHash(function, state, 0, data, size, digest);
}

} // namespace textdes
