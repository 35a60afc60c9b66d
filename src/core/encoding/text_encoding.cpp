// SPDX-License-Identifier: MIT

#include "core/encoding/text_encoding.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace textdes {

// Sends each text encoding to its codec, for sizing, encoding and strict decoding. A caller sizes
// the text with encodedSize and fills it with encodeInto; TextDecoder reads it back through feed
// calls and one finish, using the codec chosen at construction. decodeStrict does that for a whole
// text in one call, except that both Base64 forms go straight to base64DecodeStrict.
std::int32_t encodedSize(TextEncoding encoding, std::size_t length)
{
    constexpr std::uint64_t maximum = std::numeric_limits<std::int32_t>::max();
    const std::int32_t base64 = base64EncodedSize(length);
    // This comes before the switch, so a length Base64 cannot express is refused for Hex and Raw
    // too.
    if (base64 < 0)
        return base64;
    std::uint64_t size = 0;
    switch (encoding) {
    case TextEncoding::Base64:
        return base64;
    case TextEncoding::Base64Lines:
        // One "\n" per line, rounded up: 136 characters make 3 lines and 139 in all.
        size = std::uint64_t(base64) + (std::uint64_t(base64) + base64LineLength - 1) / base64LineLength;
        break;
    case TextEncoding::Base64Url:
        return base64UrlEncodedSize(length);
    case TextEncoding::Hex:
        size = 2 * std::uint64_t{length};
        break;
    case TextEncoding::Raw:
        size = length;
        break;
    }
    return size > maximum ? -1 : static_cast<std::int32_t>(size);
}

void encodeInto(TextEncoding encoding, const std::uint8_t* bytes, std::size_t length, std::uint8_t* text)
{
    switch (encoding) {
    case TextEncoding::Base64:
        base64EncodeInto(bytes, length, text);
        return;
    case TextEncoding::Base64Lines: {
        // Line by line from the end, so that each moves once into place.
        const auto base64 = static_cast<std::size_t>(base64EncodedSize(length));
        base64EncodeInto(bytes, length, text);
        const std::size_t lines = (base64 + base64LineLength - 1) / base64LineLength;
        for (std::size_t line = lines; line-- > 0;) {
            const std::size_t from = line * base64LineLength;
            const std::size_t size = std::min(base64LineLength, base64 - from);
            // Line n moves n places right to make room for the breaks before it, and source and
            // target can overlap. Of 136 characters, the last 8 go from 128 to 130 and their break
            // lands at 138. Going forwards would overwrite lines not yet moved.
            std::memmove(text + from + line, text + from, size);
            text[from + line + size] = '\n';
        }
        return;
    }
    case TextEncoding::Base64Url:
        base64UrlEncodeInto(bytes, length, text);
        return;
    case TextEncoding::Hex:
        hexEncodeInto(bytes, length, text);
        return;
    case TextEncoding::Raw:
        if (length > 0)
            std::memmove(text, bytes, length);
        return;
    }
}

std::size_t TextDecoder::feed(const std::uint8_t* text, std::size_t length, std::uint8_t* bytes)
{
    switch (m_encoding) {
    case TextEncoding::Base64:
    case TextEncoding::Base64Lines:
        return m_base64.feed(text, length, bytes);
    case TextEncoding::Base64Url:
        return m_base64Url.feed(text, length, bytes);
    case TextEncoding::Hex:
        return m_hex.feed(text, length, bytes);
    case TextEncoding::Raw:
        break;
    }
    if (length > 0)
        std::memmove(bytes, text, length);
    return length;
}

Base64Decoding TextDecoder::finish(std::uint8_t* bytes, std::size_t& written)
{
    // Hex and Raw have no bytes left to write at the end, so the count must be zeroed here for
    // them.
    written = 0;
    switch (m_encoding) {
    case TextEncoding::Base64:
    case TextEncoding::Base64Lines:
        return m_base64.finish(bytes, written);
    case TextEncoding::Base64Url:
        return m_base64Url.finish(bytes, written);
    case TextEncoding::Hex:
        return m_hex.finish();
    case TextEncoding::Raw:
        break;
    }
    return {};
}

Base64Decoding decodeStrict(TextEncoding encoding, const std::uint8_t* text, std::size_t length,
                            ByteVector& bytes)
{
    if (encoding == TextEncoding::Base64 || encoding == TextEncoding::Base64Lines)
        return base64DecodeStrict(text, length, bytes);
    // Room for what feed may write plus the 2 bytes finish may add: 6 characters reserve (1 + 1) *
    // 3 + 2 = 8.
    ByteVector decoded(encoding == TextEncoding::Raw ? length : (length / 4 + 1) * 3 + 2);
    TextDecoder decoder(encoding);
    std::size_t size = decoder.feed(text, length, decoded.data());
    std::size_t closing = 0;
    // The closing bytes go directly behind those feed wrote, so the two counts add up to the
    // result's size.
    const Base64Decoding decoding = decoder.finish(decoded.data() + size, closing);
    if (decoding.error != Base64Error::None) {
        // Bytes decoded before the error stay in the local buffer and are dropped, so the caller
        // gets no partial result.
        bytes.clear();
        return decoding;
    }
    decoded.resize(size + closing);
    bytes = std::move(decoded);
    return decoding;
}

} // namespace textdes
