// SPDX-License-Identifier: MIT

#include "core/cipher/padding.h"

#include "core/memory/system_random.h"

#include <algorithm>

namespace textdes {

// Puts block-cipher padding behind a plaintext before encryption and takes it off deciphered
// bytes. Adding asks paddedLength first, so a refused input writes nothing, then copies the source
// and lets writePadding fill the gap. Removal goes two ways: the PKCS#5 functions fall back to
// stripping low trailing bytes when the padding is malformed, while lengthWithoutPadding gives
// nothing for malformed padding and removePaddingStrictly then leaves the buffer alone.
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

    // The gap is 8 - length % 8 for a padding scheme: 13 bytes grow to 16 and get 3, while 16
    // bytes get a whole block of 8.
    writePadding(scheme, destination + length, *padded - length);
    return padded;
}

void writePadding(PaddingScheme scheme, std::uint8_t* destination, std::uint32_t padLength)
{
    switch (scheme) {
    case PaddingScheme::ZeroPadding:
        std::fill_n(destination, padLength, std::uint8_t{0x00});
        break;
    case PaddingScheme::BitPadding:
        destination[0] = 0x80;
        // padLength is unsigned, so it must be at least 1 here: 0 would wrap to a huge count. At 1
        // the 0x80 stands alone.
        std::fill_n(destination + 1, padLength - 1, std::uint8_t{0x00});
        break;
    case PaddingScheme::PKCS5Padding:
        std::fill_n(destination, padLength, static_cast<std::uint8_t>(padLength));
        break;
    case PaddingScheme::X923Padding:
        std::fill_n(destination, padLength - 1, std::uint8_t{0x00});
        destination[padLength - 1] = static_cast<std::uint8_t>(padLength);
        break;
    case PaddingScheme::ISO10126Padding:
        systemRandom(destination, padLength - 1);
        destination[padLength - 1] = static_cast<std::uint8_t>(padLength);
        break;
    case PaddingScheme::NoPadding: // paddedLength leaves no room for any
        break;
    }
}

bool hasPkcs5Padding(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return false;
    const std::uint8_t n = data[size - 1];
    const auto isPad = [n](std::uint8_t byte) { return byte == n; };
    // The range and size tests come before the scan, so that data + size - n cannot point before
    // the buffer.
    return n >= 1 && n <= 8 && size >= n && std::all_of(data + size - n, data + size, isPad);
}

bool hasPkcs5Padding(const ByteVector& buffer)
{
    return hasPkcs5Padding(buffer.data(), buffer.size());
}

std::size_t withoutPkcs5Padding(const std::uint8_t* data, std::size_t size, bool* wellFormed)
{
    const bool padded = hasPkcs5Padding(data, size);
    if (wellFormed != nullptr)
        *wellFormed = padded;
    if (padded)
        return size - data[size - 1];
    // Not limited to the last block: an ending 0x41 0x03 0x02 is malformed, as 0x03 differs from
    // 0x02, and loses both low bytes.
    while (size > 0 && data[size - 1] <= 8)
        --size;
    return size;
}

bool removePkcs5Padding(ByteVector& buffer, std::uint32_t wholeBlocks)
{
    // The minimum keeps resize from growing the buffer when wholeBlocks claims more than it holds;
    // 21 bytes with 2 blocks become 16.
    buffer.resize(std::min<std::size_t>(buffer.size(), std::size_t{wholeBlocks} * 8));
    bool wellFormed = false;
    buffer.resize(withoutPkcs5Padding(buffer.data(), buffer.size(), &wellFormed));
    return wellFormed;
}

namespace {

// Where the trailing zero bytes of the last block begin.
std::size_t endBeforeZeros(const std::uint8_t* data, std::size_t size)
{
    const std::size_t blockStart = size < 8 ? 0 : size - 8;
    std::size_t end = size;
    while (end > blockStart && data[end - 1] == 0x00)
        --end;
    return end;
}

} // namespace

std::optional<std::size_t> lengthWithoutPadding(PaddingScheme scheme, const std::uint8_t* data,
                                                std::size_t size)
{
    switch (scheme) {
    case PaddingScheme::PKCS5Padding:
        if (!hasPkcs5Padding(data, size))
            return std::nullopt;
        return size - data[size - 1];
    case PaddingScheme::BitPadding: {
        const std::size_t end = endBeforeZeros(data, size);
        const std::size_t blockStart = size < 8 ? 0 : size - 8;
        // When end equals blockStart there is no nonzero byte to test, and data[end - 1] would lie
        // before the block or the buffer. For 0x41 0x80 and six zeros, end is 2 and the result is
        // 1.
        if (end == blockStart || data[end - 1] != 0x80)
            return std::nullopt;
        return end - 1;
    }
    case PaddingScheme::ZeroPadding:
        return endBeforeZeros(data, size);
    case PaddingScheme::X923Padding:
    case PaddingScheme::ISO10126Padding: {
        const std::uint8_t n = size == 0 ? 0 : data[size - 1];
        if (n < 1 || n > 8 || size < n)
            return std::nullopt;
        const auto isZero = [](std::uint8_t byte) { return byte == 0x00; };
        // The n - 1 bytes before the count must be zero for X9.23; ISO 10126 fills them at random,
        // so there the count alone is checked.
        if (scheme == PaddingScheme::X923Padding && !std::all_of(data + size - n, data + size - 1, isZero))
            return std::nullopt;
        return size - n;
    }
    case PaddingScheme::NoPadding:
        break;
    }
    return size;
}

bool removeBitPadding(ByteVector& buffer)
{
    return removePaddingStrictly(PaddingScheme::BitPadding, buffer);
}

void removeZeroPadding(ByteVector& buffer)
{
    removePaddingStrictly(PaddingScheme::ZeroPadding, buffer);
}

bool removePaddingStrictly(PaddingScheme scheme, ByteVector& buffer)
{
    const std::optional<std::size_t> length = lengthWithoutPadding(scheme, buffer.data(), buffer.size());
    if (!length)
        return false;
    buffer.resize(*length);
    return true;
}

} // namespace textdes
