// SPDX-License-Identifier: MIT

#pragma once

#include "core/cipher/cipher_types.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// The rule a stream ends by, one for each of the library's faces.
// Class: the DES class's. No plaintext gives no ciphertext; decryption
// takes PKCS#5 padding off where well formed, and from a malformed end
// every trailing byte 0x00..0x08 (see withoutPkcs5Padding); no ciphertext
// is no plaintext. PKCS#5 only.
// Checked: the reporting API's. No plaintext gives one block of padding
// (none without padding, nor with zero padding, which adds nothing to
// whole blocks); the padding is checked; no ciphertext at all is
// EmptyCiphertext under a padding that always adds bytes.
enum class PaddingRule : std::uint8_t { Class, Checked };

enum class StreamEnd : std::uint8_t {
    Done,
    NotWholeBlocks,  // decrypting: a ciphertext of no whole blocks; encrypting without padding: a plaintext
    BadPadding,      // the last block's padding is not well formed; its bytes are cleared
    EmptyCiphertext, // no ciphertext, under the Checked rule and a padding that adds bytes
};

// A cipher over bytes that come in pieces, as Botan's cipher modes have it:
// update() on whole blocks in place, as many calls as there are pieces,
// then finish() on the last bytes, which pads or checks and takes off the
// padding. The CBC chain goes from call to call, so the blocks come out as
// one call on all of them would make them; a run of blocks is deciphered
// bitsliced where the engine has the lanes for it, so pieces of some
// thousand blocks lose no speed. A decrypting caller keeps at least the
// last block back for finish(): only there is the padding known.
class CipherStream {
public:
    static constexpr std::size_t blockSize = 8;

    // `key` as desCipherInPlace reads it (8 bytes or more; 16 and 24 for
    // Triple-DES), read where it is, so it outlives the stream; `iv` 8
    // bytes, copied, not read in ECB. The stream holds no secret of its
    // own: the chain is the last ciphertext block.
    CipherStream(CipherDirection direction, const CipherOptions& options, PaddingRule rule,
                 const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv);
    CipherStream(const CipherStream&) = delete;
    CipherStream& operator=(const CipherStream&) = delete;

    // `count` whole blocks at `data`, in place.
    void update(std::uint8_t* data, std::size_t count);

    // The last `size` bytes at `data`, in place; `size` becomes what they
    // came to. Encrypting: any number of bytes, with room for blockSize more
    // behind them, padded then enciphered. Decrypting: whole blocks,
    // deciphered, the padding checked and taken off. Nothing is changed
    // when the end is refused before deciphering (NotWholeBlocks,
    // EmptyCiphertext).
    StreamEnd finish(std::uint8_t* data, std::size_t& size);

    // The bytes taken by update() and finish() so far.
    std::uint64_t taken() const { return m_taken; }

private:
    CipherDirection m_direction;
    CipherOptions m_options;
    PaddingRule m_rule;
    const std::uint8_t* m_key;
    std::size_t m_keySize;
    std::uint8_t m_chain[blockSize] = {};
    std::uint64_t m_taken = 0;
};

} // namespace textdes
