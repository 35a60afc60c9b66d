#pragma once

#include "des/byte_vector.h"
#include "des/cipher/cipher_types.h"

#include <cstdint>
#include <optional>

namespace textdes {

// Copies `length` source bytes to `destination`, which holds at least
// length + 8 bytes, and when encrypting writes 1 to 8 bytes of padding behind
// them (a whole block when length is a multiple of 8). Returns the padded
// length (the source length when decrypting), or nothing for an empty source
// or an unknown scheme; the destination is then left as it was.
std::optional<std::uint32_t> applyPadding(CipherDirection direction, PaddingScheme scheme,
                                          const std::uint8_t* source, std::uint32_t length,
                                          std::uint8_t* destination);

// Takes PKCS#5 padding off a deciphered buffer whose first `wholeBlocks` * 8
// bytes were deciphered. The bytes behind the blocks were never deciphered and
// go first. Well-formed padding (n bytes of value n, n from 1 to 8) is then
// removed exactly, so a plaintext ending in bytes 0x00..0x08 keeps them. Other
// endings (a wrong key, a damaged text, zero padding from a peer) lose every
// trailing byte of value 0x00 to 0x08, as the lenient rule always did.
void removePkcs5Padding(ByteVector& buffer, std::uint32_t wholeBlocks);

} // namespace textdes
