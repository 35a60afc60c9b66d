// SPDX-License-Identifier: MIT

#include "core/cipher/chains.h"

#include "core/cipher/blocks.h"

#include <cstring>

namespace textdes {

void desCipherChains(CipherDirection direction, ChainMode mode, const std::uint8_t* key, std::size_t keySize,
                     const BlockChain* chains, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const BlockChain& chain = chains[i];
        if (chain.blocks == 0)
            continue;
        std::uint8_t state[8] = {};
        if (mode != ChainMode::ECB)
            std::memcpy(state, chain.iv, 8);
        desCipherInPlace(direction, mode, key, keySize, state, chain.data, chain.blocks);
    }
}

} // namespace textdes
