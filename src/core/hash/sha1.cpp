// SPDX-License-Identifier: MIT

#include "core/hash/sha1.h"

#include "core/hash/sha_instructions.h"
#include "core/hash/sha_path.h"

namespace textdes {

namespace {

// Compresses 64-byte blocks into a five-word SHA-1 state and hands out the function record that
// callers hash through. Each block is expanded to 80 words, run through four stages of twenty
// rounds, and added to the state it started from, so the next block chains on the result.
constexpr std::uint32_t rotateLeft(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// One round on the five words in the order this round sees them: the
// caller rotates their names, so no word is moved.
template <int Stage>
inline void round(std::uint32_t a, std::uint32_t& b, std::uint32_t c, std::uint32_t d, std::uint32_t& e,
                  std::uint32_t w)
{
    std::uint32_t f = 0;
    std::uint32_t k = 0;
    if constexpr (Stage == 0) {
        // Bitwise choice without a NOT: where b has a 1 the bit comes from c, elsewhere from d.
        f = d ^ (b & (c ^ d));
        k = 0x5A827999;
    } else if constexpr (Stage == 1) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
    } else if constexpr (Stage == 2) {
        // Each bit is the majority of b, c and d: 1, 0, 1 gives 0 | (1 & 1) = 1.
        f = (b & c) | (d & (b | c));
        k = 0x8F1BBCDC;
    } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
    }
    e += rotateLeft(a, 5) + f + k + w;
    b = rotateLeft(b, 30);
}

template <int Stage>
inline void twentyRounds(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
                         std::uint32_t& e, const std::uint32_t* w)
{
    // Five rounds bring the names back to where they began, so the step has to be 5, and the next
    // stage can again take a to e in order.
    for (int t = 0; t < 20; t += 5) {
        round<Stage>(a, b, c, d, e, w[t]);
        round<Stage>(e, a, b, c, d, w[t + 1]);
        round<Stage>(d, e, a, b, c, w[t + 2]);
        round<Stage>(c, d, e, a, b, w[t + 3]);
        round<Stage>(b, c, d, e, a, w[t + 4]);
    }
}

} // namespace

void sha1CompressScalar(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count)
{
    for (; count != 0; --count, blocks += 64) {
        std::uint32_t w[80];
        for (int t = 0; t < 16; ++t)
            w[t] = loadBigEndian<std::uint32_t>(blocks + 4 * t);
        for (int t = 16; t < 80; ++t)
            w[t] = rotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        twentyRounds<0>(a, b, c, d, e, w);
        twentyRounds<1>(a, b, c, d, e, w + 20);
        twentyRounds<2>(a, b, c, d, e, w + 40);
        twentyRounds<3>(a, b, c, d, e, w + 60);
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

Sha1Function sha1Function()
{
    Sha1Function function{
        {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}, 20, &sha1CompressScalar};
#if defined(TEXTDES_SHA_INSTRUCTIONS)
    // Only the compression differs between the paths; the initial state and digest size hold for
    // both.
    if (shaPath() == ShaPath::Instructions)
        function.compress = &sha1CompressInstructions;
#endif
    return function;
}

} // namespace textdes
