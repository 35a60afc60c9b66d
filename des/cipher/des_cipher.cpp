#include "des/cipher/des_cipher.h"

#include "des/cipher/bit_transform.h"
#include "des/cipher/padding.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace textdes {

namespace {

// The worked example of DES that textbooks trace step by step.
constexpr bool referenceTransformKnownAnswer()
{
    constexpr std::uint8_t key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    constexpr std::uint8_t plain[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    constexpr std::uint8_t expected[8] = {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05};
    const bits::KeySchedule schedule = bits::buildKeySchedule(key);
    std::uint8_t block[8] = {};
    bits::desBlock(plain, schedule, CipherDirection::Encrypt, block);
    for (std::size_t i = 0; i < 8; ++i) {
        if (block[i] != expected[i])
            return false;
    }
    bits::desBlock(block, schedule, CipherDirection::Decrypt, block);
    for (std::size_t i = 0; i < 8; ++i) {
        if (block[i] != plain[i])
            return false;
    }
    return true;
}
static_assert(referenceTransformKnownAnswer(), "DES must reproduce its known answer");

// The cipher step of one block: single DES, or Triple-DES in EDE form with
// the middle pass running the other way and the key order reversed to decrypt.
class BlockCipher {
public:
    BlockCipher(CipherDirection direction, const ByteVector& key)
        : m_direction(direction)
        , m_triple(key.size() >= 16)
    {
        const std::size_t keyCount = std::min<std::size_t>(key.size() / 8, 3);
        for (std::size_t i = 0; i < keyCount; ++i)
            m_schedules[i] = bits::buildKeySchedule(key.data() + 8 * i);
        if (keyCount == 2)
            m_schedules[2] = m_schedules[0]; // keying option 2: K3 = K1
    }

    void apply(std::uint8_t* block) const
    {
        if (!m_triple) {
            bits::desBlock(block, m_schedules[0], m_direction, block);
            return;
        }
        const bool encrypt = m_direction == CipherDirection::Encrypt;
        bits::desBlock(block, m_schedules[encrypt ? 0 : 2], m_direction, block);
        bits::desBlock(block, m_schedules[1], opposite(m_direction), block);
        bits::desBlock(block, m_schedules[encrypt ? 2 : 0], m_direction, block);
    }

private:
    CipherDirection m_direction;
    bool m_triple;
    std::array<bits::KeySchedule, 3> m_schedules{};
};

} // namespace

bool desCipher(CipherDirection direction, ChainMode mode, PaddingScheme scheme, const ByteVector& iv,
               const ByteVector& input, ByteVector& output, const ByteVector& key)
{
    const bool cbc = mode != ChainMode::ECB;
    // Lengths are 32-bit counts that must still hold the input plus a padding block.
    constexpr std::size_t maximumInput = std::numeric_limits<std::uint32_t>::max() - 8;
    if (key.size() < 8 || (cbc && iv.size() < 8) || input.size() > maximumInput)
        return false;

    const auto inputLength = static_cast<std::uint32_t>(input.size());
    ByteVector working(input.size() + 8);
    const std::optional<std::uint32_t> paddedLength
        = applyPadding(direction, scheme, input.data(), inputLength, working.data());
    if (!paddedLength)
        return false;

    ByteVector result(*paddedLength);
    const BlockCipher cipher(direction, key);
    const std::uint32_t blockCount = *paddedLength / 8;

    std::array<std::uint8_t, 8> chain{};
    if (cbc)
        std::copy_n(iv.begin(), 8, chain.begin());

    for (std::uint32_t j = 0; j < blockCount; ++j) {
        const std::uint8_t* source = working.data() + 8 * std::size_t{j};
        std::uint8_t* target = result.data() + 8 * std::size_t{j};
        std::copy_n(source, 8, target);
        if (!cbc) {
            cipher.apply(target);
        } else if (direction == CipherDirection::Encrypt) {
            bits::xorBytes(target, chain.data(), 8);
            cipher.apply(target);
            std::copy_n(target, 8, chain.begin());
        } else {
            cipher.apply(target);
            bits::xorBytes(target, chain.data(), 8);
            std::copy_n(source, 8, chain.begin());
        }
    }

    output = std::move(result);
    if (direction == CipherDirection::Decrypt && scheme == PaddingScheme::PKCS5Padding)
        removePkcs5Padding(output, blockCount);
    return true;
}

} // namespace textdes
