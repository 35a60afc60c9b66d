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

// desCipher refuses values other than the first three in both directions.
// The others are desCipherStrict's alone: NoPadding whole blocks in, whole
// blocks out; X9.23 zero bytes then their count, ISO 10126 random bytes then
// their count.
enum class PaddingScheme : std::int32_t {
    ZeroPadding = 0,
    BitPadding = 1,
    PKCS5Padding = 2,
    NoPadding = 3,
    X923Padding = 4,
    ISO10126Padding = 5,
};

// The mode and padding a caller of desCipherStrict chose, passed as one.
struct CipherOptions {
    ChainMode mode = ChainMode::CBC;
    PaddingScheme scheme = PaddingScheme::PKCS5Padding;
};

constexpr CipherDirection opposite(CipherDirection direction)
{
    return direction == CipherDirection::Encrypt ? CipherDirection::Decrypt : CipherDirection::Encrypt;
}

} // namespace textdes
