// SPDX-License-Identifier: MIT

#pragma once

// Many messages under one key, each its own chain: every message is whole
// blocks in a buffer of its own, enciphered or deciphered in place, CBC from
// its own IV or ECB. The key schedule is built once for all of them.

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
