// SPDX-License-Identifier: MIT

#include "core/encoding/text_encoding.h"
#include "identify_ciphertext_p.h"
#include "qt/byte_arrays_p.h"

#include <algorithm>
#include <utility>

namespace textdes {

namespace {

// Turns the given ciphertext into the distinct whole-block byte strings it can stand for, and
// deciphers such blocks one by one. decodings() tries the text encodings only if every trimmed
// character is printable ASCII, a tab or a line break, and then adds the bytes as they are. One
// text can give several readings: 32 hex digits are 16 bytes as hex, 24 as Base64 and 32 raw.
bool isBase64Text(const QByteArray& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 ? u < 0x7f : (c == '\n' || c == '\r' || c == '\t');
    });
}

} // namespace

std::vector<Decoded> decodings(const QByteArray& ciphertext)
{
    std::vector<Decoded> found;
    const auto add = [&](Encoding encoding, ByteVector bytes) {
        if (bytes.empty() || bytes.size() % block != 0)
            return;
        for (const Decoded& earlier : found)
            if (earlier.bytes == bytes)
                return;
        found.push_back({encoding, std::move(bytes)});
    };
    const QByteArray text = ciphertext.trimmed();
    if (!text.isEmpty() && isBase64Text(text)) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(text.constData());
        const auto size = static_cast<std::size_t>(text.size());
        // The newline is looked for before trimming, so a single line that ends in one also counts
        // as Base64Lines.
        const std::pair<TextEncoding, Encoding> encodings[] = {
            {TextEncoding::Base64, ciphertext.contains('\n') ? Encoding::Base64Lines : Encoding::Base64},
            {TextEncoding::Base64Url, Encoding::Base64Url},
            {TextEncoding::Hex, Encoding::Hex},
        };
        for (const auto& [codec, encoding] : encodings) {
            ByteVector bytes;
            if (decodeStrict(codec, data, size, bytes).error == Base64Error::None)
                add(encoding, std::move(bytes));
        }
    }
    // Raw bytes are taken untrimmed, because a final 0x20 or 0x0a may belong to the last block.
    add(Encoding::Raw, bytesOf(ciphertext));
    return found;
}

ByteVector decipherBlocks(const ByteVector& key, const std::uint8_t* data, std::size_t size)
{
    ByteVector plain(data, data + size);
    const std::uint8_t noIv[block] = {};
    CipherStream cipher(CipherDirection::Decrypt, {ChainMode::ECB, PaddingScheme::NoPadding},
                        PaddingRule::Checked, key.data(), key.size(), noIv);
    // The count is in blocks, not bytes, so size must be a multiple of block.
    cipher.update(plain.data(), plain.size() / block);
    return plain;
}

} // namespace textdes
