// SPDX-License-Identifier: MIT

#include "core/text/class_text.h"

#include "core/base64/base64.h"
#include "core/cipher/blocks.h"
#include "core/cipher/padding.h"
#include "core/memory/secure_zero.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace textdes {

namespace {

constexpr std::size_t blockSize = 8;

// Loops the compiler turns into vector code.
bool unitsAreAscii(const char16_t* units, std::size_t count)
{
    unsigned any = 0;
    for (std::size_t i = 0; i < count; ++i)
        any |= units[i];
    return any < 0x80;
}

// Widens `count` bytes into code units and says whether all were ASCII, in
// one pass over the piece while it is in the first-level cache. The
// accumulator is a byte, so the check stays in byte lanes.
bool widenedAscii(const std::uint8_t* bytes, std::size_t count, char16_t* units)
{
    std::uint8_t any = 0;
    for (std::size_t i = 0; i < count; ++i) {
        any |= bytes[i];
        units[i] = bytes[i];
    }
    return any < 0x80;
}

// A piece's bytes: on the stack for a short text, which then makes no heap
// allocation besides its result, and on the heap past that. Cleared either way.
class PieceBuffer {
public:
    explicit PieceBuffer(std::size_t size)
        : m_size(size)
    {
        if (size > sizeof m_stack)
            m_data = m_heap.emplace(size).data();
    }
    PieceBuffer(const PieceBuffer&) = delete;
    PieceBuffer& operator=(const PieceBuffer&) = delete;
    ~PieceBuffer()
    {
        if (m_data == m_stack)
            secureZero(m_stack, m_size);
    }

    std::uint8_t* data() noexcept { return m_data; }

private:
    std::uint8_t m_stack[256];
    std::optional<WipedBuffer> m_heap;
    std::uint8_t* m_data = m_stack;
    std::size_t m_size;
};

} // namespace

Deciphered decipherClassText(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv,
                             const char16_t* text, std::size_t count, char16_t* storage)
{
    const std::size_t groups = count / 4;
    const std::size_t total = classDecipheredSize(count);
    // The groups whose bytes the blocks take; the units behind them are never
    // decoded, but a text outside ASCII is read another way as a whole.
    const std::size_t groupsRead = std::min(groups, (total + 2) / 3);
    if (!unitsAreAscii(text + 4 * groupsRead, count - 4 * groupsRead))
        return {DecipheredForm::ForeignText, 0};
    if (total == 0)
        return {DecipheredForm::Units, 0};

    // The last piece decodes whole groups: up to two bytes past its blocks.
    PieceBuffer piece(std::min(total, classTextPiece) + 2);
    std::uint8_t chain[blockSize];
    std::memcpy(chain, iv, blockSize);
    auto* const bytes = reinterpret_cast<std::uint8_t*>(storage);
    // The plaintext goes into the storage as code units while it is ASCII;
    // from the first piece that is not, as bytes, those before narrowed.
    bool ascii = true;
    for (std::size_t start = 0; start < total; start += classTextPiece) {
        const std::size_t size = std::min(classTextPiece, total - start);
        const std::size_t firstGroup = start / 3;
        const std::size_t pieceGroups = std::min(groupsRead - firstGroup, (size + 2) / 3);
        if (!base64DecodeInto(text + 4 * firstGroup, 4 * pieceGroups, piece.data()))
            return {DecipheredForm::ForeignText, 0};
        if (3 * pieceGroups < size)
            piece.data()[size - 1] = 0; // the zero byte behind the text's bytes
        std::uint8_t* const blocks = piece.data();
        desCipherInPlace(CipherDirection::Decrypt, ChainMode::CBC, key, keySize, chain, blocks,
                         size / blockSize);

        std::size_t keep = size;
        std::size_t end = start + size;
        if (end == total) {
            bool wellFormed = false;
            keep = withoutPkcs5Padding(blocks, size, &wellFormed);
            end = start + keep;
            // A malformed end loses every trailing byte 0x00..0x08, which may
            // reach back into the pieces before.
            if (!wellFormed && keep == 0)
                while (end > 0 && (ascii ? unsigned{storage[end - 1]} : unsigned{bytes[end - 1]}) <= 8)
                    --end;
        }
        // A piece outside ASCII leaves its code units behind, which the
        // bytes then overwrite.
        if (!ascii || !widenedAscii(blocks, keep, storage + start)) {
            if (ascii) {
                for (std::size_t i = 0; i < start; ++i)
                    bytes[i] = static_cast<std::uint8_t>(storage[i]);
                ascii = false;
            }
            std::memcpy(bytes + start, blocks, keep);
        }
        if (start + size == total)
            return {ascii ? DecipheredForm::Units : DecipheredForm::Bytes, end};
    }
    return {DecipheredForm::Units, 0}; // not reached: the last piece returns
}

void encipherClassText(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv,
                       const char16_t* units, std::size_t count, char16_t* text)
{
    const std::size_t padded = count - count % blockSize + blockSize;
    PieceBuffer piece(std::min(padded, classTextPiece));
    std::uint8_t chain[blockSize];
    std::memcpy(chain, iv, blockSize);
    for (std::size_t start = 0; start < padded; start += classTextPiece) {
        const std::size_t size = std::min(classTextPiece, padded - start);
        // The padding lies in the last block, so in the last piece alone.
        const std::size_t textBytes = std::min(start + size, count) - start;
        std::copy_n(units + start, textBytes, piece.data()); // ASCII: each unit is its byte
        if (start + size == padded)
            writePadding(PaddingScheme::PKCS5Padding, piece.data() + textBytes,
                         static_cast<std::uint32_t>(padded - count));
        desCipherInPlace(CipherDirection::Encrypt, ChainMode::CBC, key, keySize, chain, piece.data(),
                         size / blockSize);
        base64EncodeInto(piece.data(), size, text + start / 3 * 4);
    }
}

} // namespace textdes
