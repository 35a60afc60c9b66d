// SPDX-License-Identifier: MIT

#include "core/cipher/chains.h"

#include "core/cipher/bitsliced.h"
#include "core/cipher/block_bytes.h"
#include "core/cipher/cbc.h"
#include "core/cipher/fast_transform.h"
#include "core/cipher/triple_des.h"
#include "core/memory/secure_zero.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace textdes {

namespace {

// The most blocks staged at once: the widest batch, and the most lanes.
constexpr std::size_t stagedBlocks = SlicedTransform::widest;

// The two transforms of one call, each keyed once: the table transform for
// batches too small to pay for the lanes, the bitsliced one for the rest.
// A call of `blocks` in all, a staging's worth or more, keys the lanes at
// once; a smaller one only when a batch pays for the keying too. A template
// only so that a build without the bitsliced transform compiles no call to
// it.
template <typename Sliced>
class ChainCiphers {
public:
    ChainCiphers(CipherDirection direction, const std::uint8_t* key, std::size_t keySize, std::size_t blocks)
        : m_direction(direction)
        , m_key(key)
        , m_keySize(keySize)
        , m_table(direction, key, keySize)
    {
        if constexpr (Sliced::available) {
            const bool sse2 = Sliced::lanes() == SlicedTransform::Lanes::Sse2;
            m_lanes = Sliced::lanes() == SlicedTransform::Lanes::Avx512 ? 512 : sse2 ? 128 : 256;
            // An AVX2 batch of 256 costs less than an SSE2 one of 128, so
            // only SSE2 lanes run batches narrower than 256.
            m_narrowest = sse2 ? 128 : 256;
            // What a narrowest batch costs, in blocks through the table
            // transform four at a time (measured on Zen 3: 3,600 and 3,150
            // cycles a batch, 100 a table block), and with its keying (4,800).
            m_tableBelow = sse2 ? 36 : 32;
            m_unkeyedTableBelow = 52;
            if (blocks >= stagedBlocks)
                m_sliced.emplace(direction, key, keySize);
        }
    }

    // How many chains run side by side: one per lane of the chosen batch.
    std::size_t lanes() const { return m_lanes; }

    // `count` blocks of `staging` on their own, in place; the staging holds
    // `stagedBlocks`, which a bitsliced batch may fill with blocks of no use.
    void cipher(std::uint8_t* staging, std::size_t count)
    {
        if constexpr (Sliced::available) {
            if (count >= (m_sliced ? m_tableBelow : m_unkeyedTableBelow)) {
                if (!m_sliced)
                    m_sliced.emplace(m_direction, m_key, m_keySize);
                const std::size_t batch = (count + m_narrowest - 1) / m_narrowest * m_narrowest;
                m_sliced->cipherBlocks(staging, staging, batch);
                return;
            }
        }
        m_table.cipherBlocks(staging, staging, count);
    }

    const BlockCipher<FastTransform>& table() const { return m_table; }

private:
    CipherDirection m_direction;
    const std::uint8_t* m_key;
    std::size_t m_keySize;
    BlockCipher<FastTransform> m_table;
    std::optional<BlockCipher<Sliced>> m_sliced;
    std::size_t m_lanes = FastTransform::width;
    std::size_t m_narrowest = FastTransform::width;
    std::size_t m_tableBelow = stagedBlocks + 1;
    std::size_t m_unkeyedTableBelow = stagedBlocks + 1;
};

// `blocks` whole blocks, a block at a time: runs are short (a text's few
// blocks), where an inlined string move starts slower than the copy takes.
inline void copyBlocks(std::uint8_t* target, const std::uint8_t* source, std::size_t blocks)
{
    for (std::size_t j = 0; j < 8 * blocks; j += 8)
        std::memcpy(target + j, source + j, 8);
}

// One chain in a lane: the next block to encipher and the end of the chain.
// Between batches the lane's slot of the staging holds that block XOR the
// block before it (the IV, then the ciphertext just written).
struct Lane {
    std::uint8_t* next;
    std::uint8_t* end;
};

// CBC encryption, each lane carrying one chain: the staging, a slot a lane,
// is enciphered as one batch; then, last slot first, each slot's ciphertext
// is written back to its chain and the chain's next block XORed into it. A
// lane whose chain ends takes the next chain, or, once all are taken, the
// place of the last lane, already done. The one lane left at the end
// finishes through the table transform alone.
template <typename Sliced>
void encryptChains(ChainCiphers<Sliced>& ciphers, const BlockChain* chains, std::size_t count)
{
    std::array<std::uint8_t, 8 * stagedBlocks> staging{};
    const WipedOnExit wipeStaging(staging);
    std::array<Lane, stagedBlocks> lanes;
    std::size_t active = 0;
    std::size_t taken = 0;
    // Fills lane `slot` with the next chain that has blocks; false when none is left.
    const auto takeChain = [&](std::size_t slot) {
        for (; taken < count; ++taken) {
            const BlockChain& chain = chains[taken];
            if (chain.blocks > 0) {
                lanes[slot] = {chain.data, chain.data + 8 * chain.blocks};
                xorBlocks(staging.data() + 8 * slot, chain.data, chain.iv);
                ++taken;
                return true;
            }
        }
        return false;
    };
    while (active < ciphers.lanes() && takeChain(active))
        ++active;

    while (active > 1 || (active == 1 && taken < count)) {
        ciphers.cipher(staging.data(), active);
        for (std::size_t slot = active; slot-- > 0;) {
            Lane& lane = lanes[slot];
            std::uint8_t* state = staging.data() + 8 * slot;
            std::memcpy(lane.next, state, 8);
            lane.next += 8;
            if (lane.next != lane.end) {
                xorBlock(state, lane.next);
            } else if (!takeChain(slot) && slot != --active) {
                lane = lanes[active];
                std::memcpy(state, staging.data() + 8 * active, 8);
            }
        }
    }
    if (active == 1) {
        // The slot back to the ciphertext before the lane's next block.
        const Lane& lane = lanes[0];
        xorBlock(staging.data(), lane.next);
        cbcEncrypt(ciphers.table(), staging.data(), lane.next, lane.next,
                   static_cast<std::size_t>(lane.end - lane.next) / 8);
    }
}

// A run of one chain's blocks in the staging: where they go back, and for
// CBC the block before the first (the IV, or the last ciphertext block of
// the run before, kept aside) and whether the chain goes on in the next
// staging.
struct Segment {
    std::uint8_t* data;
    std::size_t blocks;
    const std::uint8_t* previous;
    bool continues;
};

// ECB, and CBC decryption: every block on its own, so the blocks of all the
// chains are gathered into the staging, short chains together and long ones
// across several stagings, and ciphered as one; then each run goes back to
// its chain, for CBC XORed with the ciphertext before each block.
template <typename Sliced>
void cipherBlocksOfChains(ChainCiphers<Sliced>& ciphers, bool cbc, const BlockChain* chains,
                          std::size_t count)
{
    std::array<std::uint8_t, 8 * stagedBlocks> staging{};
    const WipedOnExit wipeStaging(staging);
    std::array<Segment, stagedBlocks> segments;
    // The ciphertext block before a chain's next run, which that run's
    // predecessor overwrote.
    std::uint8_t carried[8] = {};
    std::size_t chain = 0;
    std::size_t offset = 0; // blocks of `chain` already staged
    while (chain < count) {
        std::size_t staged = 0;
        std::size_t segmentCount = 0;
        for (; chain < count && staged < stagedBlocks; offset = 0, ++chain) {
            const BlockChain& source = chains[chain];
            if (source.blocks == 0)
                continue;
            const std::size_t blocks = std::min(source.blocks - offset, stagedBlocks - staged);
            copyBlocks(staging.data() + 8 * staged, source.data + 8 * offset, blocks);
            segments[segmentCount++] = {source.data + 8 * offset, blocks, offset == 0 ? source.iv : carried,
                                        offset + blocks < source.blocks};
            staged += blocks;
            offset += blocks;
            if (offset < source.blocks)
                break;
        }
        if (staged == 0)
            break;
        ciphers.cipher(staging.data(), staged);

        const std::uint8_t* out = staging.data();
        for (std::size_t s = 0; s < segmentCount; ++s) {
            const Segment& segment = segments[s];
            std::uint8_t* data = segment.data;
            const std::size_t blocks = segment.blocks;
            if (!cbc) {
                copyBlocks(data, out, blocks);
            } else {
                // Last block first, so that each block's ciphertext is still
                // there for the one after it.
                std::uint8_t lastCiphertext[8];
                std::memcpy(lastCiphertext, data + 8 * (blocks - 1), 8);
                for (std::size_t j = blocks - 1; j > 0; --j)
                    xorBlocks(data + 8 * j, out + 8 * j, data + 8 * (j - 1));
                xorBlocks(data, out, segment.previous);
                if (segment.continues)
                    std::memcpy(carried, lastCiphertext, 8);
            }
            out += 8 * blocks;
        }
    }
}

template <typename Sliced>
void dispatchChains(CipherDirection direction, ChainMode mode, const std::uint8_t* key, std::size_t keySize,
                    const BlockChain* chains, std::size_t count)
{
    std::size_t blocks = 0;
    for (std::size_t i = 0; i < count; ++i)
        blocks += chains[i].blocks;
    ChainCiphers<Sliced> ciphers(direction, key, keySize, blocks);
    const bool cbc = mode != ChainMode::ECB;
    if (cbc && direction == CipherDirection::Encrypt)
        encryptChains(ciphers, chains, count);
    else
        cipherBlocksOfChains(ciphers, cbc, chains, count);
}

} // namespace

void desCipherChains(CipherDirection direction, ChainMode mode, const std::uint8_t* key, std::size_t keySize,
                     const BlockChain* chains, std::size_t count)
{
    dispatchChains<SlicedTransform>(direction, mode, key, keySize, chains, count);
}

} // namespace textdes
