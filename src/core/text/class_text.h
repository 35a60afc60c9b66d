// SPDX-License-Identifier: MIT

#pragma once

// The DES class's text operations between UTF-16 storage, in pieces that
// stay in the caches: each piece is decoded, deciphered and written into the
// result's storage before the next is read, so a long text costs per byte
// what a short one does, and no buffer of the text's size is made besides
// the result. The Qt layer gives the storage and makes the QString.

#include <cstddef>
#include <cstdint>

namespace textdes {

// The plaintext bytes of one piece: whole blocks and whole Base64 groups.
// 48 KiB keeps a piece's text, bytes and result (about 270 KiB) in a 1 MiB
// L2 cache; pieces that fit the first-level cache measured no faster.
inline constexpr std::size_t classTextPiece = 48 * 1024;
static_assert(classTextPiece % 24 == 0);

// The bytes DESDecrypt deciphers from `count` code units of Base64 text: the
// whole blocks of the whole groups' bytes and one zero byte behind them, so
// 20 characters (15 bytes) give two blocks. The result's storage takes as
// many code units.
constexpr std::size_t classDecipheredSize(std::size_t count)
{
    return (count / 4 * 3 + 1) / 8 * 8;
}

enum class DecipheredForm : std::uint8_t {
    Units,       // the plaintext is ASCII: its first `length` code units are the storage's
    Bytes,       // the plaintext's `length` bytes, at the storage's start, for the caller to convert
    ForeignText, // a code unit of the text is 0x80 or above, which this reading does not take
};

struct Deciphered {
    DecipheredForm form;
    std::size_t length;
};

// DESDecrypt's reading of `count` code units of trimmed Base64 text into
// `storage`, which has room for classDecipheredSize(count) code units: the
// lenient reading of every whole group of four (base64DecodeInto), the
// deciphered bytes (see classDecipheredSize) in CBC from `iv` (8 bytes) with
// `key` (`keySize` bytes, as desCipherInPlace takes it), and PKCS#5 padding
// taken off as withoutPkcs5Padding takes it. Only ForeignText leaves
// something for the caller to clear in the storage (what was deciphered
// before the unit was found); the piece being worked on is cleared here.
// One heap allocation, for the piece, unless the text is short enough for
// the piece to sit on the stack (up to 248 bytes deciphered).
Deciphered decipherClassText(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv,
                             const char16_t* text, std::size_t count, char16_t* storage);

// DESEncrypt's text for an ASCII text of `count` code units, 1 or more and
// at most maximumInputLength: its bytes padded with PKCS#5, enciphered in
// CBC and written as Base64 into `text`, which has room for
// base64EncodedSize() of the padded length. The piece, which is cleared,
// sits on the stack for a text of under 256 bytes, on the heap past that.
void encipherClassText(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv,
                       const char16_t* units, std::size_t count, char16_t* text);

} // namespace textdes
