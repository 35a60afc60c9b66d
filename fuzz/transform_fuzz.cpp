// The fast transform against the bit-array reference of FIPS 46-3 on any key
// and block, both ways; and the bitsliced one, where the machine has it,
// against the fast one on a batch of variations of the block.
#include "des/cipher/bit_transform.h"
#include "des/cipher/bitsliced.h"
#include "des/cipher/block_bytes.h"
#include "des/cipher/fast_transform.h"
#include "fuzz_input.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace textdes;
    fuzz::FuzzInput in(data, size);
    const ByteVector key = [&] {
        ByteVector bytes = in.bytes(8);
        bytes.resize(8);
        return bytes;
    }();
    ByteVector block = in.bytes(8);
    block.resize(8);

    const bits::KeySchedule reference = bits::buildKeySchedule(key.data());
    for (const CipherDirection direction : {CipherDirection::Encrypt, CipherDirection::Decrypt}) {
        std::uint8_t expected[8] = {};
        bits::desBlock(block.data(), reference, direction, expected);
        const fast::Schedule schedule = fast::buildSchedule(key.data(), direction);
        FUZZ_CHECK(fast::desBlock(loadBlock(block.data()), schedule) == loadBlock(expected));

#ifdef TEXTDES_BITSLICED
        // Each lane checked on its own.
        std::array<std::uint8_t, 8 * sliced::batchBlocks> source{};
        std::array<std::uint8_t, 8 * sliced::batchBlocks> target{};
        for (std::size_t j = 0; j < sliced::batchBlocks; ++j)
            storeBlock(loadBlock(block.data()) ^ (j * 0x9E3779B97F4A7C15u), source.data() + 8 * j);
        sliced::PassKeys keys;
        sliced::fillPassKeys(schedule, keys);
        sliced::passBatch(&keys, 1, source.data(), target.data(), nullptr);
        for (std::size_t j = 0; j < sliced::batchBlocks; ++j)
            FUZZ_CHECK(loadBlock(target.data() + 8 * j) == fast::desBlock(loadBlock(source.data() + 8 * j), schedule));
#endif
    }
    return 0;
}
