// SPDX-License-Identifier: MIT

#pragma once

// How likely a deciphered plaintext is the right one: the paddings it is
// well formed in, and what its bytes say.

#include "core/memory/byte_vector.h"

#include <textdes/identify.h>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace textdes {

// The paddings a deciphered plaintext is well formed in, each with its
// plaintext and strength. A count of 1 reads the same in PKCS#5, X9.23 and
// ISO 10126, and an X9.23 or PKCS#5 end is an ISO 10126 end too: the
// stronger reading alone is kept. Zero padding that takes nothing off is
// no padding.
struct PaddingReading {
    Padding padding;
    std::size_t length;
    int strength;
};

std::vector<PaddingReading> paddingReadings(const ByteVector& plain);

// The score of a reading of a candidate in `dialect` under `key`, or none
// where the padding alone says too little to list it.
std::optional<int> scoreOf(const Dialect& dialect, const PaddingReading& reading, const QByteArray& plaintext,
                           const ByteVector& key);

// The plaintext's first characters, or bytes in hex, for a person.
QString previewOf(const QByteArray& plaintext);

} // namespace textdes
