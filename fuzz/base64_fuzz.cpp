// SPDX-License-Identifier: MIT
//
// The codec on any bytes: the lenient reading never refuses and fills the
// size it returns; the strict reading accepts a text only if it is the
// encoder's text of what it gives, line breaks aside; encoding then decoding
// gives the bytes back, strictly exactly and leniently with a zero byte for
// each closing "=". Every vector path the processor has gives what the
// scalar code gives, on every call. The other encodings likewise: a text
// read strictly is the encoder's (URL-safe Base64 with its "=" aside, hex in
// lower case), read the same in two pieces cut anywhere, and the encoder's
// text reads back.
#include "core/base64/base64.h"
#include "core/encoding/text_encoding.h"
#include "fuzz_input.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

using namespace textdes;

// What each call of the codec gives on the input, on the path in use: the
// encoder's text both ways, the lenient reading of the bytes and of them as
// code units (with its verdict on units outside ASCII), and the strict
// reading, whole and in two pieces cut where the first byte says.
std::vector<std::string> everyCall(const std::uint8_t* data, std::size_t size)
{
    const auto text = [](const auto& container) { return std::string(container.begin(), container.end()); };
    const ByteVector bytes(data, data + size);
    std::vector<std::string> results;
    results.push_back(text(base64Encode(bytes)));
    std::u16string wide(static_cast<std::size_t>(base64EncodedSize(size)), u'\0');
    base64EncodeInto(data, size, wide.data());
    results.push_back(text(wide));

    std::int32_t decodedSize = 0;
    results.push_back(text(base64Decode(bytes, decodedSize)));
    std::u16string units(bytes.begin(), bytes.end());
    if (size > 0 && data[0] % 2 == 0) // mostly ASCII, which this reading takes
        for (char16_t& unit : units)
            unit &= 0x7F;
    ByteVector fromUnits(static_cast<std::size_t>(base64DecodedSize(size)));
    const bool ascii = base64DecodeInto(units.data(), size, fromUnits.data());
    results.push_back(ascii ? text(fromUnits) : "not ASCII");

    const auto verdict = [&](const Base64Decoding& decoding, const std::string& decoded) {
        return decoding.error == Base64Error::None
            ? decoded
            : std::to_string(static_cast<int>(decoding.error)) + "@" + std::to_string(decoding.position);
    };
    ByteVector strict;
    results.push_back(verdict(base64DecodeStrict(data, size, strict), text(strict)));
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    ByteVector pieces(size / 4 * 3 + 9);
    Base64StrictDecoder decoder;
    std::size_t written = decoder.feed(data, cut, pieces.data());
    written += decoder.feed(data + cut, size - cut, pieces.data() + written);
    std::size_t closing = 0;
    const Base64Decoding decoding = decoder.finish(pieces.data() + written, closing);
    pieces.resize(written + closing);
    results.push_back(verdict(decoding, text(pieces)));
    return results;
}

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

    // Long texts reach the vectors' blocks too: the input's encoding, read back.
    const ByteVector encoded = base64Encode(bytes);
    const Base64Path widest = base64WidestPath();
    for (const ByteVector& input : {bytes, encoded}) {
        base64UsePath(Base64Path::Scalar);
        const std::vector<std::string> reference = everyCall(input.data(), input.size());
        for (const Base64Path path : {Base64Path::Ssse3, Base64Path::Avx2})
            if (base64UsePath(path))
                FUZZ_CHECK(everyCall(input.data(), input.size()) == reference);
    }
    base64UsePath(widest);
    for (const TextEncoding encoding :
         {TextEncoding::Base64Lines, TextEncoding::Base64Url, TextEncoding::Hex})
        checkEncoding(encoding, data, size);
    return 0;
}
