#include "des/cipher/des_cipher.h"

#include "des/cipher/bit_transform.h"
#include "des/cipher/bitsliced.h"
#include "des/cipher/block_bytes.h"
#include "des/cipher/fast_transform.h"
#include "des/cipher/padding.h"
#include "des/core/secure_zero.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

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

// The domain layout of the fast transform puts the expansion's groups where
// the subkeys and S-box tables expect them: checked bit by bit against E.
constexpr bool fastLayoutMatchesExpansion()
{
    for (std::size_t bit = 0; bit < 32; ++bit) {
        std::uint8_t half[32] = {};
        half[bit] = 1;
        std::uint8_t expanded[48] = {};
        bits::permute(expanded, half, fips::E.data(), 48);
        const std::uint64_t domain = fast::detail::domainOf(std::uint32_t{1} << (31 - bit));
        if (domain != fast::detail::subkeyOf(expanded) + (domain & 0xC0C0C0C0C0C0C0C0u))
            return false;
    }
    return true;
}
static_assert(fastLayoutMatchesExpansion(), "the domain must hold the expansion's groups in its bytes");

// The permutation networks against the FIPS tables, one input bit at a time:
// both sides are linear, so agreeing on every single bit is agreeing on all.
constexpr bool fastPermutationsMatchTheTables()
{
    for (std::size_t bit = 0; bit < 64; ++bit) {
        const std::uint64_t unit = std::uint64_t{1} << bit;
        const std::uint64_t permuted = fast::detail::referencePermutation(unit, fips::IP);
        const fast::Halves halves = fast::enterDomain(unit);
        if (halves.left != fast::detail::domainOf(static_cast<std::uint32_t>(permuted >> 32))
            || halves.right != fast::detail::domainOf(static_cast<std::uint32_t>(permuted)))
            return false;
        // The final permutation reads R16 from the right half, L16 from the left.
        const fast::Halves preoutput = {fast::detail::domainOf(static_cast<std::uint32_t>(unit)),
                                        fast::detail::domainOf(static_cast<std::uint32_t>(unit >> 32))};
        if (fast::leaveDomain(preoutput) != fast::detail::referencePermutation(unit, fips::IPInverse))
            return false;
    }
    return true;
}
static_assert(fastPermutationsMatchTheTables(), "the fast permutations must be those of FIPS 46-3");

constexpr bool fastTransformKnownAnswer()
{
    constexpr std::uint8_t key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    return fast::desBlock(0x0123456789ABCDEFu, fast::buildSchedule(key, CipherDirection::Encrypt))
        == 0x85E813540F0AB405u
        && fast::desBlock(0x85E813540F0AB405u, fast::buildSchedule(key, CipherDirection::Decrypt))
        == 0x0123456789ABCDEFu;
}
static_assert(fastTransformKnownAnswer(), "the fast transform must reproduce the known answer");

// Single DES, or Triple-DES in EDE form with the middle pass running the
// other way and the key order reversed to decrypt. Blocks pass in and out in
// the fast transform's domain.
class BlockCipher {
public:
    BlockCipher(CipherDirection direction, const ByteVector& key)
        : m_passCount(key.size() >= 16 ? 3 : 1)
    {
        const std::size_t keyCount = std::min<std::size_t>(key.size() / 8, 3);
        // Keying option 2 (two keys) uses K1 again as K3.
        const std::size_t third = keyCount == 3 ? 2 : 0;
        if (m_passCount == 1) {
            m_schedules[0] = fast::buildSchedule(key.data(), direction);
        } else if (direction == CipherDirection::Encrypt) {
            m_schedules[0] = fast::buildSchedule(key.data(), direction);
            m_schedules[1] = fast::buildSchedule(key.data() + 8, opposite(direction));
            m_schedules[2] = fast::buildSchedule(key.data() + 8 * third, direction);
        } else {
            m_schedules[0] = fast::buildSchedule(key.data() + 8 * third, direction);
            m_schedules[1] = fast::buildSchedule(key.data() + 8, opposite(direction));
            m_schedules[2] = fast::buildSchedule(key.data(), direction);
        }
        for (std::size_t pass = 0; pass < m_passCount; ++pass)
            m_roundKeys[pass] = fast::roundKeys(m_schedules[pass]);
    }

    BlockCipher(const BlockCipher&) = delete;
    BlockCipher& operator=(const BlockCipher&) = delete;
    // Only the passes in use were ever set.
    ~BlockCipher()
    {
        secureZero(m_schedules.data(), m_passCount * sizeof m_schedules[0]);
        secureZero(m_roundKeys.data(), m_passCount * sizeof m_roundKeys[0]);
    }

    std::size_t passCount() const { return m_passCount; }
    const fast::Schedule& schedule(std::size_t pass) const { return m_schedules[pass]; }

    template <std::size_t N>
    void apply(fast::Halves (&blocks)[N]) const
    {
        fast::passes(m_roundKeys.data(), m_passCount, blocks);
    }

private:
    std::size_t m_passCount;
    std::array<fast::Schedule, 3> m_schedules; // the first m_passCount are set
    std::array<fast::RoundKeys, 3> m_roundKeys;
};

// Blocks with no chain between them (ECB, and CBC decryption, whose chain
// needs only ciphertext) go bitsliced while 128 are left, then four at a time.
constexpr std::uint32_t interleaved = 4;

template <std::size_t N>
void decipherOrEcb(const BlockCipher& cipher, const std::uint8_t* source, std::uint8_t* target,
                   const std::uint8_t* previous)
{
    fast::Halves blocks[N];
    for (std::size_t j = 0; j < N; ++j)
        blocks[j] = fast::enterDomain(loadBlock(source + 8 * j));
    cipher.apply(blocks);
    for (std::size_t j = 0; j < N; ++j) {
        const std::uint64_t chained
            = previous == nullptr ? 0 : loadBlock(j == 0 ? previous : source + 8 * (j - 1));
        storeBlock(fast::leaveDomain(blocks[j]) ^ chained, target + 8 * j);
    }
}

} // namespace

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
        || (strict && direction == CipherDirection::Decrypt && input.size() % 8 != 0))
        return CipherResult::Refused;

    // The working copy holds the plaintext when encrypting; it is cleared
    // before its storage goes back, as are the schedules.
    WipedVector<std::uint8_t> working(*paddedLength);
    if (emptyPlaintext)
        writePadding(scheme, working.data(), *paddedLength);
    else
        applyPadding(direction, scheme, input.data(), static_cast<std::uint32_t>(input.size()),
                     working.data());

    ByteVector result(*paddedLength);
    const BlockCipher cipher(direction, key);
    const std::uint32_t blockCount = *paddedLength / 8;

    const std::uint8_t* source = working.data();
    std::uint8_t* target = result.data();
    if (cbc && direction == CipherDirection::Encrypt) {
        // One chain, kept in the domain: IP(P ^ C) = IP(P) ^ IP(C), and IP of
        // the last ciphertext is the halves before its final permutation.
        fast::Halves feed = fast::enterDomain(loadBlock(iv.data()));
        for (std::uint32_t j = 0; j < blockCount; ++j, source += 8, target += 8) {
            fast::Halves block[1] = {fast::enterDomain(loadBlock(source))};
            block[0].left ^= feed.left;
            block[0].right ^= feed.right;
            cipher.apply(block);
            storeBlock(fast::leaveDomain(block[0]), target);
            feed = {block[0].right, block[0].left};
        }
    } else {
        // In CBC decryption each block is chained to the ciphertext before it.
        const std::uint8_t* previous = cbc ? iv.data() : nullptr;
        std::uint32_t j = 0;
        const auto advance = [&](std::uint32_t blocks) {
            j += blocks;
            previous = cbc ? source + 8 * (blocks - 1) : nullptr;
            source += 8 * blocks;
            target += 8 * blocks;
        };
#ifdef TEXTDES_BITSLICED
        // Long inputs go bitsliced, 128 blocks at a time.
        if (blockCount >= sliced::batchBlocks) {
            std::array<sliced::PassKeys, 3> keys;
            const WipedOnExit wipeKeys(keys);
            for (std::size_t pass = 0; pass < cipher.passCount(); ++pass)
                sliced::fillPassKeys(cipher.schedule(pass), keys[pass]);
            while (blockCount - j >= sliced::batchBlocks) {
                sliced::passBatch(keys.data(), cipher.passCount(), source, target, previous);
                advance(sliced::batchBlocks);
            }
        }
#endif
        while (blockCount - j >= interleaved) {
            decipherOrEcb<interleaved>(cipher, source, target, previous);
            advance(interleaved);
        }
        while (j < blockCount) {
            decipherOrEcb<1>(cipher, source, target, previous);
            advance(1);
        }
    }

    if (direction == CipherDirection::Decrypt && scheme == PaddingScheme::PKCS5Padding) {
        if (strict) {
            if (!hasPkcs5Padding(result)) {
                // What a wrong key deciphers may still be most of the plaintext.
                secureZero(result.data(), result.size());
                return CipherResult::BadPadding;
            }
            result.resize(result.size() - result.back());
        } else {
            removePkcs5Padding(result, blockCount);
        }
    }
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
