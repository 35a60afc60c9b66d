// SPDX-License-Identifier: MIT

#pragma once

// ECB: every block on its own, so the transform takes as many at once as it
// likes.

#include "core/cipher/triple_des.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// `count` blocks from `source` into `target`, which may be the same buffer.
template <typename Transform>
void ecb(const BlockCipher<Transform>& cipher, const std::uint8_t* source, std::uint8_t* target,
         std::size_t count)
{
    cipher.cipherBlocks(source, target, count);
}

} // namespace textdes
