// SPDX-License-Identifier: MIT

#pragma once

// The benchmarks' inputs: random bytes and texts, the keys by how many DES
// keys they hold, the IVs, and the class's texts with their ciphertexts.

#include "core/memory/byte_vector.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace textdes::bench {

constexpr std::size_t mebibyte = 1 << 20;

ByteVector randomBytes(std::size_t size, unsigned seed);

extern const ByteVector iv8;

// The keys by how many DES keys they hold: random bytes for the engine, and
// ASCII texts for the class with the bytes it makes of them.
ByteVector engineKey(int keys);
QString keyText(int keys);
ByteVector keyBytesOf(int keys);

extern const QString ivText;
extern const ByteVector sampleIv;

struct TextSamples {
    int keys;
    std::vector<QString> texts;
    std::vector<QString> ciphertexts;
    std::vector<QByteArray> textBytes;
    std::vector<QByteArray> ciphertextBytes;
    std::size_t textLength;
};

std::shared_ptr<const TextSamples> textSamples(int keys, std::size_t count, int length, unsigned seed,
                                               bool withBytes = true);

// Samples made on first use, so that listing the rows makes none.
using SampleSource = std::function<std::shared_ptr<const TextSamples>()>;

SampleSource lazySamples(int length, unsigned seed);

} // namespace textdes::bench
