// SPDX-License-Identifier: MIT

#pragma once

// Between Qt's byte arrays and the core's byte vectors.

#include "core/memory/byte_vector.h"

#include <QByteArray>

namespace textdes {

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
