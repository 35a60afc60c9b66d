// The codec on any bytes: decoding never refuses and fills the size it
// returns; encoding then decoding gives the bytes back followed by a zero byte
// for each closing "=" and one more.
#include "des/base64/base64.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace textdes;
    const ByteVector bytes(data, data + size);

    std::int32_t decodedSize = -1;
    const ByteVector decoded = base64Decode(bytes, decodedSize);
    FUZZ_CHECK(decodedSize == base64DecodedSize(size));
    FUZZ_CHECK(decoded.size() == static_cast<std::size_t>(decodedSize));

    const ByteVector text = base64Encode(bytes);
    FUZZ_CHECK(text.size() == static_cast<std::size_t>(base64EncodedSize(size)));
    FUZZ_CHECK(text.back() == 0);

    const ByteVector written(text.begin(), text.end() - 1);
    std::int32_t backSize = -1;
    const ByteVector back = base64Decode(written, backSize);
    ByteVector expected = bytes;
    expected.insert(expected.end(), (3 - size % 3) % 3 + 1, 0x00);
    FUZZ_CHECK(back == expected);
    FUZZ_CHECK(back.size() == static_cast<std::size_t>(backSize));
    return 0;
}
