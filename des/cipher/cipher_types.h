// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

namespace textdes {

enum class CipherDirection : std::uint8_t {
    Encrypt = 0,
    Decrypt = 1,
};

// Any nonzero value selects CBC, so a caller's stray value still chains.
enum class ChainMode : std::uint8_t {
    ECB = 0,
    CBC = 1,
};

// Values other than these three are refused by the engine in both directions.
enum class PaddingScheme : std::int32_t {
    ZeroPadding = 0,
    BitPadding = 1,
    PKCS5Padding = 2,
};

constexpr CipherDirection opposite(CipherDirection direction)
{
    return direction == CipherDirection::Encrypt ? CipherDirection::Decrypt : CipherDirection::Encrypt;
}

} // namespace textdes
