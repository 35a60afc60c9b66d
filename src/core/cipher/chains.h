// SPDX-License-Identifier: MIT

#pragma once

// Many messages under one key, each its own chain: every message is whole
// blocks in a buffer of its own, enciphered or deciphered in place, CBC from
// its own IV or ECB. The key schedules are built once for all of them.
//
// CBC encryption runs the chains side by side in the bitsliced lanes, one
// chain a lane, each lane taking the next chain when its own ends; ECB and
// CBC decryption gather the blocks of all chains into full batches. Memory
// is one staging of 512 blocks, wiped after.
//
// The bitsliced batches look nothing up by key or data, so a call with many
// chains is the constant-time way to encipher. Not so where fewer than 32
// blocks (36 with SSE2 lanes alone; 52 before the lanes are keyed) make a
// batch: a call with few chains or few blocks, the last chains still in
// flight at the end of a call, and the last chain alone, which go through
// the table transform, whose loads depend on key and data.

#include "core/cipher/cipher_types.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// One message: `blocks` whole blocks at `data`, worked on in place, and for
// CBC the 8 bytes of `iv` that start its chain (ECB reads none).
struct BlockChain {
    std::uint8_t* data = nullptr;
    std::size_t blocks = 0;
    const std::uint8_t* iv = nullptr;
};

// Every chain of `chains` under one key, as desCipherInPlace would run each
// on its own: `key` holds `keySize` bytes, 8 or more. Chains with no blocks
// are left alone.
void desCipherChains(CipherDirection direction, ChainMode mode, const std::uint8_t* key, std::size_t keySize,
                     const BlockChain* chains, std::size_t count);

} // namespace textdes
