// SPDX-License-Identifier: MIT

#include "des/cipher/padding.h"

#include <algorithm>

namespace textdes {

// Pads a message for encryption and takes each kind of padding off a deciphered buffer. The length
// is settled before a byte is copied, so a refused input leaves the destination untouched, and
// writePadding then fills only the gap behind the data. The removers shrink the caller's buffer in
// place.
std::optional<std::uint32_t> applyPadding(CipherDirection direction, PaddingScheme scheme,
                                          const std::uint8_t* source, std::uint32_t length,
                                          std::uint8_t* destination)
{
    const std::optional<std::uint32_t> padded = paddedLength(direction, scheme, length);
    if (!padded)
        return std::nullopt;

    std::copy_n(source, length, destination);
    if (direction == CipherDirection::Decrypt)
        return padded;

    writePadding(scheme, destination + length, *padded - length);
    return padded;
}

// For 5 bytes of data and a padLength of 3, this writes 00 00 00, 80 00 00 or 03 03 03. BitPadding
// needs a padLength of at least 1, as its marker is written unconditionally and padLength - 1
// would wrap.
void writePadding(PaddingScheme scheme, std::uint8_t* destination, std::uint32_t padLength)
{
    switch (scheme) {
    case PaddingScheme::ZeroPadding:
        std::fill_n(destination, padLength, std::uint8_t{0x00});
        break;
    case PaddingScheme::BitPadding:
        destination[0] = 0x80;
        std::fill_n(destination + 1, padLength - 1, std::uint8_t{0x00});
        break;
    case PaddingScheme::PKCS5Padding:
        std::fill_n(destination, padLength, static_cast<std::uint8_t>(padLength));
        break;
    case PaddingScheme::NoPadding: // paddedLength leaves no room for any
        break;
    }
}

bool hasPkcs5Padding(const ByteVector& buffer)
{
    if (buffer.empty())
        return false;
    const std::uint8_t n = buffer.back();
    const auto isPad = [n](std::uint8_t byte) { return byte == n; };
    // The size test must come before the iterator subtraction: 3 bytes ending in 0x05 would
    // otherwise reach before the start.
    return n >= 1 && n <= 8 && buffer.size() >= n && std::all_of(buffer.end() - n, buffer.end(), isPad);
}

bool removePkcs5Padding(ByteVector& buffer, std::uint32_t wholeBlocks)
{
    buffer.resize(std::min<std::size_t>(buffer.size(), std::size_t{wholeBlocks} * 8));
    if (hasPkcs5Padding(buffer)) {
        buffer.resize(buffer.size() - buffer.back());
        return true;
    }
    while (!buffer.empty() && buffer.back() <= 8)
        buffer.pop_back();
    return false;
}

bool removeBitPadding(ByteVector& buffer)
{
    // Padding fills at most one block, so zeros further back are plaintext and stay.
    const std::size_t blockStart = buffer.size() < 8 ? 0 : buffer.size() - 8;
    std::size_t end = buffer.size();
    while (end > blockStart && buffer[end - 1] == 0x00)
        --end;
    if (end == blockStart || buffer[end - 1] != 0x80)
        return false;
    buffer.resize(end - 1);
    return true;
}

// Zeros that end the plaintext look like padding, so up to eight of them go too.
void removeZeroPadding(ByteVector& buffer)
{
    const std::size_t blockStart = buffer.size() < 8 ? 0 : buffer.size() - 8;
    std::size_t end = buffer.size();
    while (end > blockStart && buffer[end - 1] == 0x00)
        --end;
    buffer.resize(end);
}

} // namespace textdes
