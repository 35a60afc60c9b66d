// SPDX-License-Identifier: MIT

#include "core/hash/sha256.h"

#include "core/hash/sha_instructions.h"
#include "core/hash/sha_path.h"

namespace textdes {

// Turns 64-byte blocks into updates of an eight-word state in portable code, and pairs that
// compression with one of two initial states and digest lengths to give SHA-256 or SHA-224. A
// caller asks for one of the two function records, and withPath swaps in the instruction-based
// compression when shaPath() selects it. Both compressions read the table below, which must stay
// 16-byte aligned because the instruction code fetches four constants at a time with an aligned
// load.
alignas(16) const std::uint32_t sha256RoundConstants[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2,
};

namespace {

constexpr std::uint32_t rotateRight(std::uint32_t x, int n)
{
    // n must lie in 1 to 31, since a shift by 32 is undefined for a 32-bit word.
    return (x >> n) | (x << (32 - n));
}

// One round on the eight words in the order this round sees them: the
// caller rotates their names, so only d and h change.
inline void round(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t& d, std::uint32_t e,
                  std::uint32_t f, std::uint32_t g, std::uint32_t& h, std::uint32_t kw)
{
    // The last bitwise term takes f's bit where e is 1 and g's where e is 0: with e=1, f=0, g=1 it
    // is 1 ^ (1 & 1) = 0, which is f.
    const std::uint32_t t1
        = h + (rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25)) + (g ^ (e & (f ^ g))) + kw;
    const std::uint32_t t2
        = (rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22)) + ((a & b) | (c & (a | b)));
    d += t1;
    // h may be overwritten only now, as t1 has already consumed its old value.
    h = t1 + t2;
}

} // namespace

void sha256CompressScalar(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count)
{
    for (; count != 0; --count, blocks += 64) {
        std::uint32_t w[64];
        for (int t = 0; t < 16; ++t)
            w[t] = loadBigEndian<std::uint32_t>(blocks + 4 * t);
        // Each further word mixes those 16, 15, 7 and 2 places back, so the words must be filled
        // in rising order; w[16] comes from w[0], w[1], w[9] and w[14].
        for (int t = 16; t < 64; ++t) {
            const std::uint32_t s0
                = rotateRight(w[t - 15], 7) ^ rotateRight(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const std::uint32_t s1 = rotateRight(w[t - 2], 17) ^ rotateRight(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        const std::uint32_t* k = sha256RoundConstants;
        for (int t = 0; t < 64; t += 8) {
            // The new a lands in the variable h, so the next call passes h first. After eight
            // calls the names are back where they began, and the loop can repeat unchanged.
            round(a, b, c, d, e, f, g, h, k[t] + w[t]);
            round(h, a, b, c, d, e, f, g, k[t + 1] + w[t + 1]);
            round(g, h, a, b, c, d, e, f, k[t + 2] + w[t + 2]);
            round(f, g, h, a, b, c, d, e, k[t + 3] + w[t + 3]);
            round(e, f, g, h, a, b, c, d, k[t + 4] + w[t + 4]);
            round(d, e, f, g, h, a, b, c, k[t + 5] + w[t + 5]);
            round(c, d, e, f, g, h, a, b, k[t + 6] + w[t + 6]);
            round(b, c, d, e, f, g, h, a, k[t + 7] + w[t + 7]);
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

namespace {

// The path is read once, here: a record obtained earlier keeps its compression when shaUsePath
// later changes the path.
Sha256Function withPath(Sha256Function function)
{
#if defined(TEXTDES_SHA_INSTRUCTIONS)
    if (shaPath() == ShaPath::Instructions)
        function.compress = &sha256CompressInstructions;
#endif
    return function;
}

} // namespace

Sha256Function sha256Function()
{
    return withPath(
        {{0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19},
         32,
         &sha256CompressScalar});
}

Sha256Function sha224Function()
{
    // 28 bytes are seven of the eight words, yet the compression still carries all eight from
    // block to block.
    return withPath(
        {{0xC1059ED8, 0x367CD507, 0x3070DD17, 0xF70E5939, 0xFFC00B31, 0x68581511, 0x64F98FA7, 0xBEFA4FA4},
         28,
         &sha256CompressScalar});
}

} // namespace textdes
