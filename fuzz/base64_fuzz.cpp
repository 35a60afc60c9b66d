// SPDX-License-Identifier: MIT
//
// The codec on any bytes: the lenient reading never refuses and fills the
// size it returns; the strict reading accepts a text only if it is the
// encoder's text of what it gives, line breaks aside; encoding then decoding
// gives the bytes back, strictly exactly and leniently with a zero byte for
// each closing "=".
#include "core/base64/base64.h"
#include "fuzz_input.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace textdes;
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
    return 0;
}
