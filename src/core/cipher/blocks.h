// SPDX-License-Identifier: MIT

#pragma once

// Whole blocks in place, with no padding: the one place that picks the
// transform that runs them (the fast one, or the bitsliced batches) and
// builds ECB, CBC and Triple-DES over it. The stream and the entry points
// in engine.h run on it. Each thread keeps the schedules of the last key it
// used in each direction (kept_schedule.h), so calls under one key build
// them once.

#include "core/cipher/cipher_types.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// The blocks alone, in place, for callers that keep their own buffer or
// carry a CBC chain from call to call: `count` whole blocks at `data`, no
// padding. `key` holds `keySize` bytes, 8 or more, read as desCipher reads
// them. For CBC, `chain` holds the IV's 8 bytes and is left holding the last
// ciphertext block, the IV of the next call; ECB leaves it alone.
void desCipherInPlace(CipherDirection direction, ChainMode mode, const std::uint8_t* key, std::size_t keySize,
                      std::uint8_t* chain, std::uint8_t* data, std::size_t count);

} // namespace textdes
