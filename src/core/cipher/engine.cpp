// SPDX-License-Identifier: MIT

#include "core/cipher/engine.h"

#include "core/cipher/cipher_stream.h"
#include "core/cipher/padding.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace textdes {

namespace {

// What tells desCipher and desCipherStrict apart.
enum class Rules { Lenient, Strict };

CipherResult run(CipherDirection direction, ChainMode mode, PaddingScheme scheme, const ByteVector& iv,
                 const ByteVector& input, ByteVector& output, const ByteVector& key, Rules rules)
{
    const bool cbc = mode != ChainMode::ECB;
    const bool strict = rules == Rules::Strict;
    // Strictly, no bytes are a plaintext like any other, one block of padding
    // once encrypted, and a ciphertext is whole blocks.
    const bool emptyPlaintext = strict && input.empty() && direction == CipherDirection::Encrypt;
    const std::optional<std::uint32_t> paddedLength
        = textdes::paddedLength(direction, scheme, emptyPlaintext ? 1 : input.size());
    if (key.size() < 8 || (cbc && iv.size() < 8) || !paddedLength
        || (!strict && static_cast<std::uint32_t>(scheme) > 2)
        || (strict && direction == CipherDirection::Decrypt && input.size() % 8 != 0))
        return CipherResult::Refused;

    // One buffer, worked on in place: when encrypting it holds the plaintext
    // until the blocks are enciphered. Bytes behind the last whole block are
    // never deciphered: they come out as zeros, as from a fresh buffer.
    ByteVector result(*paddedLength);
    const std::size_t taken = direction == CipherDirection::Encrypt ? input.size() : input.size() / 8 * 8;
    std::copy_n(input.begin(), taken, result.begin());
    CipherStream stream(direction, {mode, scheme}, strict ? PaddingRule::Checked : PaddingRule::Class,
                        key.data(), key.size(), iv.data());
    std::size_t length = taken;
    if (stream.finish(result.data(), length) == StreamEnd::BadPadding)
        return CipherResult::BadPadding;
    // The class's rule takes off PKCS#5 padding alone, and keeps the bytes
    // of a deciphered text behind its blocks otherwise.
    if (strict || direction == CipherDirection::Encrypt || scheme == PaddingScheme::PKCS5Padding)
        result.resize(length);
    output = std::move(result);
    return CipherResult::Done;
}

} // namespace

bool desCipher(CipherDirection direction, ChainMode mode, PaddingScheme scheme, const ByteVector& iv,
               const ByteVector& input, ByteVector& output, const ByteVector& key)
{
    return run(direction, mode, scheme, iv, input, output, key, Rules::Lenient) == CipherResult::Done;
}

CipherResult desCipherStrict(CipherDirection direction, ChainMode mode, PaddingScheme scheme,
                             const ByteVector& iv, const ByteVector& input, ByteVector& output,
                             const ByteVector& key)
{
    return run(direction, mode, scheme, iv, input, output, key, Rules::Strict);
}

} // namespace textdes
