// SPDX-License-Identifier: MIT

#include "core/hash/sha512.h"

namespace textdes {

namespace {

// Compresses 128-byte blocks into a state of eight 64-bit words, and offers that one routine under
// two initial states and digest lengths as SHA-512 and SHA-384. For each block the first sixteen
// rounds consume the message words as loaded, and the other sixty-four consume words that nextWord
// derives in place in a sixteen-word ring. The block's result is then added to the state, which
// carries over to the next block. There is no path selection here, so both function records point
// at the same portable code.
constexpr std::uint64_t roundConstants[80] = {
    0x428A2F98D728AE22, 0x7137449123EF65CD, 0xB5C0FBCFEC4D3B2F, 0xE9B5DBA58189DBBC, 0x3956C25BF348B538,
    0x59F111F1B605D019, 0x923F82A4AF194F9B, 0xAB1C5ED5DA6D8118, 0xD807AA98A3030242, 0x12835B0145706FBE,
    0x243185BE4EE4B28C, 0x550C7DC3D5FFB4E2, 0x72BE5D74F27B896F, 0x80DEB1FE3B1696B1, 0x9BDC06A725C71235,
    0xC19BF174CF692694, 0xE49B69C19EF14AD2, 0xEFBE4786384F25E3, 0x0FC19DC68B8CD5B5, 0x240CA1CC77AC9C65,
    0x2DE92C6F592B0275, 0x4A7484AA6EA6E483, 0x5CB0A9DCBD41FBD4, 0x76F988DA831153B5, 0x983E5152EE66DFAB,
    0xA831C66D2DB43210, 0xB00327C898FB213F, 0xBF597FC7BEEF0EE4, 0xC6E00BF33DA88FC2, 0xD5A79147930AA725,
    0x06CA6351E003826F, 0x142929670A0E6E70, 0x27B70A8546D22FFC, 0x2E1B21385C26C926, 0x4D2C6DFC5AC42AED,
    0x53380D139D95B3DF, 0x650A73548BAF63DE, 0x766A0ABB3C77B2A8, 0x81C2C92E47EDAEE6, 0x92722C851482353B,
    0xA2BFE8A14CF10364, 0xA81A664BBC423001, 0xC24B8B70D0F89791, 0xC76C51A30654BE30, 0xD192E819D6EF5218,
    0xD69906245565A910, 0xF40E35855771202A, 0x106AA07032BBD1B8, 0x19A4C116B8D2D0C8, 0x1E376C085141AB53,
    0x2748774CDF8EEB99, 0x34B0BCB5E19B48A8, 0x391C0CB3C5C95A63, 0x4ED8AA4AE3418ACB, 0x5B9CCA4F7763E373,
    0x682E6FF3D6B2B8A3, 0x748F82EE5DEFB2FC, 0x78A5636F43172F60, 0x84C87814A1F0AB72, 0x8CC702081A6439EC,
    0x90BEFFFA23631E28, 0xA4506CEBDE82BDE9, 0xBEF9A3F7B2C67915, 0xC67178F2E372532B, 0xCA273ECEEA26619C,
    0xD186B8C721C0C207, 0xEADA7DD6CDE0EB1E, 0xF57D4F7FEE6ED178, 0x06F067AA72176FBA, 0x0A637DC5A2C898A6,
    0x113F9804BEF90DAE, 0x1B710B35131C471B, 0x28DB77F523047D84, 0x32CAAB7B40C72493, 0x3C9EBE0A15C9BEBC,
    0x431D67C49C100D4C, 0x4CC5D4BECB3E42B6, 0x597F299CFC657E2A, 0x5FCB6FAB3AD6FAEC, 0x6C44198C4A475817,
};

constexpr std::uint64_t rotateRight(std::uint64_t x, int n)
{
    // n must lie in 1 to 63, since a shift by 64 is undefined for a 64-bit word.
    return (x >> n) | (x << (64 - n));
}

// One round on the eight words in the order this round sees them: the
// caller rotates their names, so only d and h change.
inline void round(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t& d, std::uint64_t e,
                  std::uint64_t f, std::uint64_t g, std::uint64_t& h, std::uint64_t kw)
{
    // t1 needs the old h and e, so it is computed before either reference parameter is written.
    const std::uint64_t t1
        = h + (rotateRight(e, 14) ^ rotateRight(e, 18) ^ rotateRight(e, 41)) + (g ^ (e & (f ^ g))) + kw;
    // The second term is the bitwise majority of a, b and c: with a=1, b=0, c=1, a & b gives 0 but
    // c & (a | b) gives 1, matching the two set inputs.
    const std::uint64_t t2
        = (rotateRight(a, 28) ^ rotateRight(a, 34) ^ rotateRight(a, 39)) + ((a & b) | (c & (a | b)));
    d += t1;
    h = t1 + t2;
}

// The schedule's next word in place of the one sixteen back, so that it is
// made beside the round that takes it and sixteen words are all it keeps.
template <int Index>
inline std::uint64_t nextWord(std::uint64_t* w)
{
    // Slots are word numbers modulo 16, so 15 back is one slot ahead and 2 back is 14 ahead. For
    // word 31, Index is 15 and the slots are 0 and 13, which by then hold words 16 and 29.
    const std::uint64_t back15 = w[(Index + 1) & 15];
    const std::uint64_t back2 = w[(Index + 14) & 15];
    // The slot still holds the word sixteen back, which is why the sum is added to it rather than
    // assigned. The slot nine ahead is the word seven back.
    w[Index & 15] += (rotateRight(back15, 1) ^ rotateRight(back15, 8) ^ (back15 >> 7)) + w[(Index + 9) & 15]
        + (rotateRight(back2, 19) ^ rotateRight(back2, 61) ^ (back2 >> 6));
    return w[Index & 15];
}

} // namespace

// The state is updated in place, and a count of zero leaves it as it was. The caller supplies
// whole blocks, count times 128 bytes, with any padding already in them.
void sha512Compress(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count)
{
    for (; count != 0; --count, blocks += 128) {
        std::uint64_t w[16];
        for (int t = 0; t < 16; ++t)
            w[t] = loadBigEndian<std::uint64_t>(blocks + 8 * t);
        std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
        const std::uint64_t* k = roundConstants;
        // These two passes use the loaded words before any slot is overwritten; the schedule
        // starts only with round 16.
        for (int t = 0; t < 16; t += 8) {
            round(a, b, c, d, e, f, g, h, k[t] + w[t]);
            round(h, a, b, c, d, e, f, g, k[t + 1] + w[t + 1]);
            round(g, h, a, b, c, d, e, f, k[t + 2] + w[t + 2]);
            round(f, g, h, a, b, c, d, e, k[t + 3] + w[t + 3]);
            round(e, f, g, h, a, b, c, d, k[t + 4] + w[t + 4]);
            round(d, e, f, g, h, a, b, c, k[t + 5] + w[t + 5]);
            round(c, d, e, f, g, h, a, b, k[t + 6] + w[t + 6]);
            round(b, c, d, e, f, g, h, a, k[t + 7] + w[t + 7]);
        }
        // Four passes of sixteen rounds each replace the whole ring once. The calls must stay in
        // index order, because later words depend on earlier ones of the same pass: nextWord<2>
        // reads slot 0, which nextWord<0> has just renewed.
        for (int t = 16; t < 80; t += 16) {
            round(a, b, c, d, e, f, g, h, k[t] + nextWord<0>(w));
            round(h, a, b, c, d, e, f, g, k[t + 1] + nextWord<1>(w));
            round(g, h, a, b, c, d, e, f, k[t + 2] + nextWord<2>(w));
            round(f, g, h, a, b, c, d, e, k[t + 3] + nextWord<3>(w));
            round(e, f, g, h, a, b, c, d, k[t + 4] + nextWord<4>(w));
            round(d, e, f, g, h, a, b, c, k[t + 5] + nextWord<5>(w));
            round(c, d, e, f, g, h, a, b, k[t + 6] + nextWord<6>(w));
            round(b, c, d, e, f, g, h, a, k[t + 7] + nextWord<7>(w));
            // Eight rounds bring the names back to their starting order, so the second half
            // repeats the same argument pattern with the slots and constants moved on by eight.
            round(a, b, c, d, e, f, g, h, k[t + 8] + nextWord<8>(w));
            round(h, a, b, c, d, e, f, g, k[t + 9] + nextWord<9>(w));
            round(g, h, a, b, c, d, e, f, k[t + 10] + nextWord<10>(w));
            round(f, g, h, a, b, c, d, e, k[t + 11] + nextWord<11>(w));
            round(e, f, g, h, a, b, c, d, k[t + 12] + nextWord<12>(w));
            round(d, e, f, g, h, a, b, c, k[t + 13] + nextWord<13>(w));
            round(c, d, e, f, g, h, a, b, k[t + 14] + nextWord<14>(w));
            round(b, c, d, e, f, g, h, a, k[t + 15] + nextWord<15>(w));
        }
        // Adding the block's starting state, instead of storing the working words alone, is part
        // of the algorithm and chains this block to those before it.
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

Sha512Function sha512Function()
{
    return {{0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B, 0xA54FF53A5F1D36F1,
             0x510E527FADE682D1, 0x9B05688C2B3E6C1F, 0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179},
            64,
            &sha512Compress};
}

// Only the initial state and the length differ from SHA-512: 48 bytes are six of the eight words,
// while all eight still take part in each block.
Sha512Function sha384Function()
{
    return {{0xCBBB9D5DC1059ED8, 0x629A292A367CD507, 0x9159015A3070DD17, 0x152FECD8F70E5939,
             0x67332667FFC00B31, 0x8EB44A8768581511, 0xDB0C2E0D64F98FA7, 0x47B5481DBEFA4FA4},
            48,
            &sha512Compress};
}

} // namespace textdes
