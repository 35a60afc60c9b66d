// SPDX-License-Identifier: MIT
//
// desCipher with any direction, mode, padding value, key, IV and input, the
// lengths taken from the fuzzer's bytes: it refuses exactly the calls it
// should, leaving the output untouched; otherwise it gives what the reference
// engine gives, one block at a time through the fast transform (which the
// transform harness checks against FIPS 46-3); and encrypting then decrypting
// gives the input back (and its padding, which only PKCS#5 takes off).
// desCipherStrict on the same call differs from it only by its own rules.
#include "core/cipher/engine.h"
#include "core/cipher/fast_transform.h"
#include "core/cipher/padding.h"
#include "fuzz_input.h"
#include "support/reference_engine.h"

#include <optional>

namespace {

using namespace textdes;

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

    const bool counted = scheme == PaddingScheme::X923Padding || scheme == PaddingScheme::ISO10126Padding;
    if (encrypt && input.empty()) {
        // No bytes pad to one block, as one byte does short of that byte;
        // zero padding adds nothing to them.
        ByteVector one = before;
        const PaddingScheme like = counted ? PaddingScheme::PKCS5Padding : scheme;
        const bool oneDone = desCipher(direction, mode, like, iv, ByteVector(1), one, key);
        FUZZ_CHECK((result == CipherResult::Done) == oneDone);
        if (oneDone)
            FUZZ_CHECK(strict.size() == (scheme == PaddingScheme::ZeroPadding ? 0u : 8u));
        return;
    }
    if (counted) {
        // As PKCS#5 in length; the plaintext comes back, and a deciphered
        // end is taken off by its count byte, X9.23's zeros checked.
        ByteVector pkcs5 = before;
        const CipherResult likePkcs5
            = desCipherStrict(direction, mode, PaddingScheme::PKCS5Padding, iv, input, pkcs5, key);
        if (likePkcs5 == CipherResult::Refused) {
            FUZZ_CHECK(result == CipherResult::Refused && strict == before);
            return;
        }
        if (encrypt) {
            FUZZ_CHECK(result == CipherResult::Done && strict.size() == pkcs5.size());
            ByteVector back;
            FUZZ_CHECK(desCipherStrict(CipherDirection::Decrypt, mode, scheme, iv, strict, back, key)
                           == CipherResult::Done
                       && back == input);
            return;
        }
        ByteVector deciphered;
        FUZZ_CHECK(desCipherStrict(direction, mode, PaddingScheme::NoPadding, iv, input, deciphered, key)
                   == CipherResult::Done);
        const std::uint8_t n = deciphered.back();
        bool wellFormed = n >= 1 && n <= 8;
        for (std::size_t i = deciphered.size() - n;
             wellFormed && scheme == PaddingScheme::X923Padding && i + 1 < deciphered.size(); ++i)
            wellFormed = deciphered[i] == 0;
        if (!wellFormed) {
            FUZZ_CHECK(result == CipherResult::BadPadding && strict == before);
            return;
        }
        deciphered.resize(deciphered.size() - n);
        FUZZ_CHECK(result == CipherResult::Done && strict == deciphered);
        return;
    }
    if (encrypt && scheme == PaddingScheme::ZeroPadding && input.size() % 8 == 0 && lenientDone) {
        // Whole blocks take no zero padding here, a block of it in the class's rule.
        lenient.resize(lenient.size() - 8);
        FUZZ_CHECK(result == CipherResult::Done && strict == lenient);
        return;
    }
    if (scheme == PaddingScheme::NoPadding) {
        // The lenient entry refuses it; strictly it is zero padding's blocks
        // with no block of padding added or anything removed.
        FUZZ_CHECK(!lenientDone);
        ByteVector zeroPadded;
        if (input.size() % 8 != 0
            || !desCipher(direction, mode, PaddingScheme::ZeroPadding, iv, input, zeroPadded, key)) {
            FUZZ_CHECK(result == CipherResult::Refused && strict == before);
            return;
        }
        if (encrypt)
            zeroPadded.resize(zeroPadded.size() - 8);
        FUZZ_CHECK(result == CipherResult::Done && strict == zeroPadded);
        return;
    }
    if (!lenientDone || (!encrypt && input.size() % 8 != 0)) {
        FUZZ_CHECK(result == CipherResult::Refused && strict == before);
        return;
    }
    if (encrypt) {
        FUZZ_CHECK(result == CipherResult::Done && strict == lenient);
        return;
    }
    // The deciphered blocks as they are, and what each scheme takes off them.
    ByteVector deciphered;
    FUZZ_CHECK(desCipher(direction, mode, PaddingScheme::ZeroPadding, iv, input, deciphered, key));
    std::size_t kept = deciphered.size();
    const std::size_t lastBlock = deciphered.size() - 8;
    while (scheme != PaddingScheme::PKCS5Padding && kept > lastBlock && deciphered[kept - 1] == 0)
        --kept;
    const bool wellFormed = scheme == PaddingScheme::PKCS5Padding ? hasPkcs5Padding(deciphered)
        : scheme == PaddingScheme::BitPadding ? kept > lastBlock && deciphered[kept - 1] == 0x80
                                              : true;
    if (!wellFormed) {
        FUZZ_CHECK(result == CipherResult::BadPadding && strict == before);
        return;
    }
    if (scheme == PaddingScheme::PKCS5Padding)
        kept -= deciphered.back();
    else if (scheme == PaddingScheme::BitPadding)
        --kept;
    deciphered.resize(kept);
    FUZZ_CHECK(result == CipherResult::Done && strict == deciphered);
    if (scheme == PaddingScheme::PKCS5Padding)
        FUZZ_CHECK(strict == lenient);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput in(data, size);
    const std::uint8_t choices = in.byte();
    const auto direction = choices & 1 ? CipherDirection::Decrypt : CipherDirection::Encrypt;
    const auto mode = static_cast<ChainMode>(choices >> 1 & 3); // 2 and 3 chain as CBC does
    // Mostly the four schemes, sometimes a value around them.
    const std::uint8_t schemeByte = in.byte();
    const auto scheme = static_cast<PaddingScheme>(schemeByte < 240 ? schemeByte % 4 : schemeByte - 244);
    const ByteVector key = in.bytes(in.byte() % 41);
    const ByteVector iv = in.bytes(in.byte() % 17);
    const ByteVector input = in.rest();

    const ByteVector before = {0xA5, 0x5A, 0xC3};
    checkStrict(direction, mode, scheme, iv, input, key, before);

    const std::optional<ByteVector> expected
        = testing::referenceCipher<FastTransform>(direction, mode, scheme, iv, input, key);
    ByteVector output = before;
    const bool accepted = desCipher(direction, mode, scheme, iv, input, output, key);
    FUZZ_CHECK(accepted == expected.has_value());
    if (!accepted) {
        FUZZ_CHECK(output == before);
        return 0;
    }
    FUZZ_CHECK(output == *expected);

    ByteVector ciphertext = before;
    ByteVector back = before;
    FUZZ_CHECK(desCipher(CipherDirection::Encrypt, mode, scheme, iv, input, ciphertext, key));
    FUZZ_CHECK(desCipher(CipherDirection::Decrypt, mode, scheme, iv, ciphertext, back, key));
    FUZZ_CHECK(back == (scheme == PaddingScheme::PKCS5Padding ? input : testing::padded(input, scheme)));
    return 0;
}
