// SPDX-License-Identifier: MIT

#pragma once

#include "core/memory/byte_vector.h"

#include <string>
#include <string_view>

namespace textdes::testing {

// Upper-case hexadecimal, so failures print readable bytes.
std::string toHex(const ByteVector& bytes);
ByteVector fromHex(std::string_view hex);

ByteVector bytesOf(std::string_view text);

// `bytes` written `count` times in a row, as Triple-DES keys with equal slices.
ByteVector repeated(const ByteVector& bytes, std::size_t count);

} // namespace textdes::testing
