#pragma once

#include "des/byte_vector.h"

#include <string>
#include <string_view>

namespace textdes::testing {

// Upper-case hexadecimal, so failures print readable bytes.
std::string toHex(const ByteVector& bytes);
ByteVector fromHex(std::string_view hex);

ByteVector bytesOf(std::string_view text);

} // namespace textdes::testing
