// desCipher with any direction, mode, padding value, key, IV and input, the
// lengths taken from the fuzzer's bytes: it refuses exactly the calls it
// should, leaving the output untouched; otherwise it gives what a plain
// reference gives, one block at a time through the single-block transform
// (which the transform harness checks against FIPS 46-3); and encrypting then
// decrypting gives the input back (and its padding, which only PKCS#5 takes off).
// desCipherStrict on the same call differs from it only by its own rules.
#include "des/cipher/block_bytes.h"
#include "des/cipher/des_cipher.h"
#include "des/cipher/fast_transform.h"
#include "des/cipher/padding.h"
#include "fuzz_input.h"

namespace {

using namespace textdes;

ByteVector padded(const ByteVector& input, PaddingScheme scheme)
{
    ByteVector bytes = input;
    const std::size_t count = 8 - input.size() % 8;
    for (std::size_t i = 0; i < count; ++i) {
        switch (scheme) {
        case PaddingScheme::ZeroPadding:
            bytes.push_back(0x00);
            break;
        case PaddingScheme::BitPadding:
            bytes.push_back(i == 0 ? 0x80 : 0x00);
            break;
        case PaddingScheme::PKCS5Padding:
            bytes.push_back(static_cast<std::uint8_t>(count));
            break;
        }
    }
    return bytes;
}

// Single DES, or Triple-DES as E(K3) D(K2) E(K1) with K3 = K1 for two keys,
// one block at a time with the chain written out.
ByteVector reference(CipherDirection direction, bool cbc, PaddingScheme scheme, const ByteVector& iv,
                     const ByteVector& input, const ByteVector& key)
{
    const bool encrypt = direction == CipherDirection::Encrypt;
    const ByteVector data = encrypt ? padded(input, scheme) : input;
    const std::size_t keyCount = std::min<std::size_t>(key.size() / 8, 3);
    const auto des = [&](std::size_t slice, CipherDirection way, std::uint64_t block) {
        FastTransform::Schedule schedule{};
        FastTransform::buildSchedule(key.data() + 8 * slice, way, schedule);
        FastTransform::Block halves = FastTransform::enter(block);
        FastTransform::cipherBlock(&schedule, 1, halves);
        return FastTransform::leave(halves);
    };
    const std::size_t third = keyCount == 3 ? 2 : 0;
    const auto transform = [&](std::uint8_t* bytes) {
        std::uint64_t block = loadBlock(bytes);
        if (keyCount == 1) {
            block = des(0, direction, block);
        } else if (encrypt) {
            block = des(third, CipherDirection::Encrypt,
                        des(1, CipherDirection::Decrypt, des(0, CipherDirection::Encrypt, block)));
        } else {
            block = des(0, CipherDirection::Decrypt,
                        des(1, CipherDirection::Encrypt, des(third, CipherDirection::Decrypt, block)));
        }
        storeBlock(block, bytes);
    };

    // Bytes behind the last whole block are not deciphered and stay zero.
    ByteVector result(data.size());
    std::uint8_t chain[8] = {};
    if (cbc)
        std::copy_n(iv.begin(), 8, chain);
    const std::size_t blocks = data.size() / 8;
    for (std::size_t j = 0; j < blocks; ++j) {
        std::uint8_t block[8];
        std::copy_n(data.begin() + 8 * j, 8, block);
        if (encrypt) {
            for (std::size_t i = 0; i < 8; ++i)
                block[i] ^= chain[i];
            transform(block);
            if (cbc)
                std::copy_n(block, 8, chain);
        } else {
            transform(block);
            for (std::size_t i = 0; i < 8; ++i)
                block[i] ^= chain[i];
            if (cbc)
                std::copy_n(data.begin() + 8 * j, 8, chain);
        }
        std::copy_n(block, 8, result.begin() + 8 * j);
    }
    if (!encrypt && scheme == PaddingScheme::PKCS5Padding)
        removePkcs5Padding(result, static_cast<std::uint32_t>(blocks));
    return result;
}

// The strict entry against the lenient one: it also encrypts no bytes (to
// the one block of padding), takes whole blocks only to decrypt, and with
// PKCS#5 fails exactly when the deciphered blocks do not end in n bytes of
// value n, leaving the output alone; otherwise it gives what desCipher gives.
void checkStrict(CipherDirection direction, ChainMode mode, PaddingScheme scheme, const ByteVector& iv,
                 const ByteVector& input, const ByteVector& key, const ByteVector& before)
{
    const bool encrypt = direction == CipherDirection::Encrypt;
    ByteVector lenient = before;
    const ByteVector& lenientInput = encrypt && input.empty() ? ByteVector{} : input;
    const bool lenientDone = desCipher(direction, mode, scheme, iv, lenientInput, lenient, key);
    ByteVector strict = before;
    const CipherResult result = desCipherStrict(direction, mode, scheme, iv, input, strict, key);

    if (encrypt && input.empty()) {
        // No bytes pad to one block, as one byte does short of that byte.
        ByteVector one = before;
        const bool oneDone = desCipher(direction, mode, scheme, iv, ByteVector(1), one, key);
        FUZZ_CHECK((result == CipherResult::Done) == oneDone);
        if (oneDone)
            FUZZ_CHECK(strict.size() == 8);
        return;
    }
    if (!lenientDone || (!encrypt && input.size() % 8 != 0)) {
        FUZZ_CHECK(result == CipherResult::Refused && strict == before);
        return;
    }
    if (encrypt || scheme != PaddingScheme::PKCS5Padding) {
        FUZZ_CHECK(result == CipherResult::Done && strict == lenient);
        return;
    }
    ByteVector deciphered;
    FUZZ_CHECK(desCipher(direction, mode, PaddingScheme::ZeroPadding, iv, input, deciphered, key));
    if (!hasPkcs5Padding(deciphered)) {
        FUZZ_CHECK(result == CipherResult::BadPadding && strict == before);
        return;
    }
    deciphered.resize(deciphered.size() - deciphered.back());
    FUZZ_CHECK(result == CipherResult::Done && strict == deciphered && strict == lenient);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput in(data, size);
    const std::uint8_t choices = in.byte();
    const auto direction = choices & 1 ? CipherDirection::Decrypt : CipherDirection::Encrypt;
    const auto mode = static_cast<ChainMode>(choices >> 1 & 3); // 2 and 3 chain as CBC does
    // Mostly the three schemes, sometimes a value around them.
    const std::uint8_t schemeByte = in.byte();
    const auto scheme = static_cast<PaddingScheme>(schemeByte < 240 ? schemeByte % 3 : schemeByte - 244);
    const ByteVector key = in.bytes(in.byte() % 41);
    const ByteVector iv = in.bytes(in.byte() % 17);
    const ByteVector input = in.rest();

    const bool cbc = mode != ChainMode::ECB;
    const bool knownScheme = static_cast<std::int32_t>(scheme) >= 0 && static_cast<std::int32_t>(scheme) <= 2;
    const bool refused = key.size() < 8 || !knownScheme || input.empty() || (cbc && iv.size() < 8);

    const ByteVector before = {0xA5, 0x5A, 0xC3};
    checkStrict(direction, mode, scheme, iv, input, key, before);

    ByteVector output = before;
    const bool accepted = desCipher(direction, mode, scheme, iv, input, output, key);
    FUZZ_CHECK(accepted == !refused);
    if (!accepted) {
        FUZZ_CHECK(output == before);
        return 0;
    }
    FUZZ_CHECK(output == reference(direction, cbc, scheme, iv, input, key));

    ByteVector ciphertext = before;
    ByteVector back = before;
    FUZZ_CHECK(desCipher(CipherDirection::Encrypt, mode, scheme, iv, input, ciphertext, key));
    FUZZ_CHECK(desCipher(CipherDirection::Decrypt, mode, scheme, iv, ciphertext, back, key));
    FUZZ_CHECK(back == (scheme == PaddingScheme::PKCS5Padding ? input : padded(input, scheme)));
    return 0;
}
