// SPDX-License-Identifier: MIT

#pragma once

#include "core/cipher/cipher_types.h"
#include "core/memory/byte_vector.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace textdes {

// Lengths are 32-bit counts, and a padded input must still fit one: inputs
// of 2^32 - 8 bytes or more are refused.
inline constexpr std::uint32_t maximumInputLength = 0xFFFF'FFFFu - 8;

// The length of an input of `length` bytes once padded: 1 to 8 bytes more
// when encrypting, the same when decrypting or without padding. Nothing when
// the engine refuses it: an empty input, one over maximumInputLength, an
// unknown scheme, or no whole blocks without padding.
constexpr std::optional<std::uint32_t> paddedLength(CipherDirection direction, PaddingScheme scheme,
                                                    std::size_t length)
{
    if (static_cast<std::uint32_t>(scheme) > 5 || length == 0 || length > maximumInputLength)
        return std::nullopt;
    const auto n = static_cast<std::uint32_t>(length);
    if (scheme == PaddingScheme::NoPadding)
        return n % 8 == 0 ? std::optional<std::uint32_t>(n) : std::nullopt;
    return direction == CipherDirection::Decrypt ? n : n + (8 - n % 8);
}

// Writes `padLength` bytes (1 to 8) of the scheme's padding at `destination`;
// ISO 10126's random bytes come from the system's source.
void writePadding(PaddingScheme scheme, std::uint8_t* destination, std::uint32_t padLength);

// Copies `length` source bytes to `destination`, which holds at least
// paddedLength() bytes, and when encrypting writes 1 to 8 bytes of padding
// behind them (a whole block when length is a multiple of 8). Returns the
// padded length, or nothing when paddedLength() gives nothing; the
// destination is then left as it was.
std::optional<std::uint32_t> applyPadding(CipherDirection direction, PaddingScheme scheme,
                                          const std::uint8_t* source, std::uint32_t length,
                                          std::uint8_t* destination);

// Whether the last block of a deciphered buffer ends in well-formed PKCS#5
// padding: n bytes of value n, n from 1 to 8.
bool hasPkcs5Padding(const ByteVector& buffer);
bool hasPkcs5Padding(const std::uint8_t* data, std::size_t size);

// The length of `size` deciphered bytes once PKCS#5 padding is taken off as
// removePkcs5Padding takes it; `wellFormed`, when given, says which way.
std::size_t withoutPkcs5Padding(const std::uint8_t* data, std::size_t size, bool* wellFormed = nullptr);

// Takes PKCS#5 padding off a deciphered buffer whose first `wholeBlocks` * 8
// bytes were deciphered. The bytes behind the blocks were never deciphered and
// go first. Well-formed padding is then removed exactly, so a plaintext ending
// in bytes 0x00..0x08 keeps them, and the result is true. Other endings (a
// wrong key, a damaged text, zero padding from a peer) lose every trailing
// byte of value 0x00 to 0x08 and give false.
bool removePkcs5Padding(ByteVector& buffer, std::uint32_t wholeBlocks);

// The strict removals of the other schemes from whole deciphered blocks.
// Bit padding is one 0x80 and up to 7 zero bytes within the last block,
// removed exactly; false for other endings, the buffer as it was. Zero
// padding cannot be told from a plaintext's own zero bytes: every trailing
// zero byte of the last block goes.
bool removeBitPadding(ByteVector& buffer);
void removeZeroPadding(ByteVector& buffer);

// The strict removal of the scheme's padding from whole deciphered blocks:
// false, the buffer as it was, when the padding is not well formed: PKCS#5
// n bytes of value n, X9.23 n - 1 zero bytes then n, ISO 10126 a last byte
// n (its others are random), n from 1 to 8; bit padding as above.
bool removePaddingStrictly(PaddingScheme scheme, ByteVector& buffer);

// The same on bytes in place: the length of `size` deciphered bytes once
// the scheme's padding is taken off strictly, nothing when it is not well formed.
std::optional<std::size_t> lengthWithoutPadding(PaddingScheme scheme, const std::uint8_t* data,
                                                std::size_t size);

} // namespace textdes
