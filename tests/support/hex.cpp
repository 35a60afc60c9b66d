// SPDX-License-Identifier: MIT

#include "support/hex.h"

#include <stdexcept>

namespace textdes::testing {

std::string toHex(const ByteVector& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (std::uint8_t byte : bytes) {
        // The high nibble goes first, so 0x4F comes out as "4F".
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

ByteVector fromHex(std::string_view hex)
{
    const auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        throw std::invalid_argument("not a hex digit");
    };
    // Checked before the halving below, which would round down and silently drop the last digit:
    // "ABC" would give one byte.
    if (hex.size() % 2 != 0)
        throw std::invalid_argument("odd hex length");
    ByteVector bytes(hex.size() / 2);
    // The shift binds tighter than the `|`: "4F" is 4 << 4 | 15 = 79. A bad digit throws from
    // here, so no partial result gets out.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
    return bytes;
}

ByteVector bytesOf(std::string_view text)
{
    // One byte for each char, zero bytes included, as the view carries its length.
    return ByteVector(text.begin(), text.end());
}

ByteVector repeated(const ByteVector& bytes, std::size_t count)
{
    ByteVector result;
    for (std::size_t i = 0; i < count; ++i)
        result.insert(result.end(), bytes.begin(), bytes.end());
    return result;
}

} // namespace textdes::testing
