// SPDX-License-Identifier: MIT

#include "samples.h"

#include <textdes/des.h>

#include <cstdint>
#include <random>

namespace textdes::bench {

namespace {

QString randomText(int length, std::mt19937& random)
{
    QString text(length, QLatin1Char(' '));
    // 0x20 + 0..94 gives 0x20 to 0x7E, printable ASCII, so each character is one byte in UTF-8 and
    // the length in characters is also the length in bytes.
    for (QChar& c : text)
        c = QLatin1Char(static_cast<char>(0x20 + random() % 95));
    return text;
}

} // namespace

// The same size and seed give the same bytes on every run; the cast keeps the low 8 bits of each
// draw.
ByteVector randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    ByteVector bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

const ByteVector iv8 = randomBytes(8, 3);

ByteVector engineKey(int keys)
{
    return randomBytes(8 * static_cast<std::size_t>(keys), static_cast<unsigned>(keys));
}

// Takes the first 8, 16 or 24 characters for 1, 2 or 3 keys, so a shorter key is a prefix of a
// longer one.
QString keyText(int keys)
{
    return QStringLiteral("8bytekeyK2-bytesK3-bytes").left(8 * keys);
}

ByteVector keyBytesOf(int keys)
{
    const QByteArray bytes = keyText(keys).toLatin1();
    return ByteVector(bytes.cbegin(), bytes.cend());
}

const QString ivText = QStringLiteral("initvect");
// The same eight characters as ivText, in bytes; change both together.
const ByteVector sampleIv = {'i', 'n', 'i', 't', 'v', 'e', 'c', 't'};

std::shared_ptr<const TextSamples> textSamples(int keys, std::size_t count, int length, unsigned seed,
                                               bool withBytes)
{
    auto samples = std::make_shared<TextSamples>();
    samples->keys = keys;
    // One generator runs through the whole loop, so the texts differ from one another yet repeat
    // for the same seed.
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < count; ++i) {
        samples->texts.push_back(randomText(length, random));
        samples->ciphertexts.push_back(
            DES::getInstance()->DESEncrypt(keyText(keys), ivText, false, samples->texts.back()));
        // Without the byte copies, textBytes and ciphertextBytes stay empty and must not be
        // indexed.
        if (!withBytes)
            continue;
        samples->textBytes.push_back(samples->texts.back().toUtf8());
        samples->ciphertextBytes.push_back(samples->ciphertexts.back().toLatin1());
    }
    samples->textLength = static_cast<std::size_t>(length);
    return samples;
}

SampleSource lazySamples(int length, unsigned seed)
{
    // The outer pointer is a slot that all copies of the returned function share, so the first
    // call through one of them fills it for the others.
    auto made = std::make_shared<std::shared_ptr<const TextSamples>>();
    return [=] {
        if (!*made)
            *made = textSamples(1, 1, length, seed, false);
        return *made;
    };
}

} // namespace textdes::bench
