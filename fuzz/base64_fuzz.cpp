// SPDX-License-Identifier: MIT
//
// The codec on any bytes: the lenient reading never refuses and fills the
// size it returns; the strict reading accepts a text only if it is the
// encoder's text of what it gives, line breaks aside; encoding then decoding
// gives the bytes back, strictly exactly and leniently with a zero byte for
// each closing "=". The other encodings likewise: a text read strictly is
// the encoder's (URL-safe Base64 with its "=" aside, hex in lower case),
// read the same in two pieces cut anywhere, and the encoder's text reads back.
#include "core/base64/base64.h"
#include "core/encoding/text_encoding.h"
#include "fuzz_input.h"

#include <algorithm>
#include <cctype>

namespace {

using namespace textdes;

void checkEncoding(TextEncoding encoding, const std::uint8_t* data, std::size_t size)
{
    ByteVector strict;
    const Base64Decoding decoding = decodeStrict(encoding, data, size, strict);
    if (decoding.error == Base64Error::None) {
        ByteVector canonical;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint8_t c = data[i];
            if (c == '\r' || c == '\n' || (encoding == TextEncoding::Base64Url && c == '='))
                continue;
            canonical.push_back(encoding == TextEncoding::Hex ? static_cast<std::uint8_t>(std::tolower(c))
                                                              : c);
        }
        ByteVector text(static_cast<std::size_t>(
            std::max(encodedSize(encoding, strict.size()), base64EncodedSize(strict.size()))));
        encodeInto(encoding, strict.data(), strict.size(), text.data());
        text.resize(static_cast<std::size_t>(encodedSize(encoding, strict.size())));
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end()); // Base64Lines' own
        FUZZ_CHECK(text == canonical);
    } else {
        FUZZ_CHECK(strict.empty() && decoding.position <= size);
    }

    // In two pieces, cut where the first byte says.
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    TextDecoder decoder(encoding);
    ByteVector pieces((size / 4 + 2) * 3);
    std::size_t written = decoder.feed(data, cut, pieces.data());
    written += decoder.feed(data + cut, size - cut, pieces.data() + written);
    std::size_t closing = 0;
    const Base64Decoding inPieces = decoder.finish(pieces.data() + written, closing);
    FUZZ_CHECK(inPieces.error == decoding.error && inPieces.position == decoding.position);
    if (inPieces.error == Base64Error::None) {
        pieces.resize(written + closing);
        FUZZ_CHECK(pieces == strict);
    }

    const std::int32_t textSize = encodedSize(encoding, size);
    ByteVector text(static_cast<std::size_t>(std::max(textSize, base64EncodedSize(size))));
    encodeInto(encoding, data, size, text.data());
    text.resize(static_cast<std::size_t>(textSize));
    FUZZ_CHECK(decodeStrict(encoding, text.data(), text.size(), strict).error == Base64Error::None
               && strict == ByteVector(data, data + size));
    if (encoding == TextEncoding::Base64Lines) {
        for (std::size_t line = 0; line * 65 < text.size(); ++line)
            FUZZ_CHECK(text[std::min(line * 65 + 64, text.size() - 1)] == '\n');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteVector bytes(data, data + size);

    std::int32_t decodedSize = -1;
    const ByteVector decoded = base64Decode(bytes, decodedSize);
    FUZZ_CHECK(decodedSize == base64DecodedSize(size));
    FUZZ_CHECK(decoded.size() == static_cast<std::size_t>(decodedSize));

    ByteVector strict;
    const Base64Decoding decoding = base64DecodeStrict(data, size, strict);
    if (decoding.error == Base64Error::None) {
        ByteVector unwrapped = bytes;
        unwrapped.erase(std::remove_if(unwrapped.begin(), unwrapped.end(),
                                       [](std::uint8_t c) { return c == '\r' || c == '\n'; }),
                        unwrapped.end());
        FUZZ_CHECK(base64Encode(strict) == unwrapped);
    } else {
        FUZZ_CHECK(strict.empty() && decoding.position <= size);
    }

    const ByteVector text = base64Encode(bytes);
    FUZZ_CHECK(text.size() == static_cast<std::size_t>(base64EncodedSize(size)));
    std::int32_t backSize = -1;
    const ByteVector back = base64Decode(text, backSize);
    ByteVector expected = bytes;
    expected.insert(expected.end(), (3 - size % 3) % 3, 0x00);
    FUZZ_CHECK(back == expected);
    FUZZ_CHECK(back.size() == static_cast<std::size_t>(backSize));
    FUZZ_CHECK(base64DecodeStrict(text.data(), text.size(), strict).error == Base64Error::None
               && strict == bytes);

    for (const TextEncoding encoding :
         {TextEncoding::Base64Lines, TextEncoding::Base64Url, TextEncoding::Hex})
        checkEncoding(encoding, data, size);
    return 0;
}
