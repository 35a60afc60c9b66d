// SPDX-License-Identifier: MIT

#pragma once

// Between Qt's byte arrays and the core's byte vectors.

#include "core/memory/byte_vector.h"

#include <QByteArray>
#include <QtGlobal>

#include <limits>

namespace textdes {

// The most bytes one byte array holds, and the most UTF-16 units one
// string does: under Qt 5 their header and closing zero count against
// 2^31 - 1 bytes too; Qt 6 holds more than the codec's signed 32-bit sizes,
// which then bound a result.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
inline constexpr int maximumByteArraySize = std::numeric_limits<int>::max();
inline constexpr int maximumStringSize = std::numeric_limits<int>::max();
#else
inline constexpr int maximumByteArraySize
    = std::numeric_limits<int>::max() - static_cast<int>(sizeof(QArrayData)) - 1;
inline constexpr int maximumStringSize
    = (std::numeric_limits<int>::max() - static_cast<int>(sizeof(QArrayData))) / 2 - 1;
#endif

inline ByteVector bytesOf(const QByteArray& array)
{
    return ByteVector(array.cbegin(), array.cend());
}

// Releases a buffer's storage now rather than when it goes out of scope.
inline void release(ByteVector& buffer)
{
    ByteVector().swap(buffer);
}

} // namespace textdes
