// SPDX-License-Identifier: MIT

#pragma once

// The SHA-1 and SHA-256 compressions on the processor's SHA instructions
// (sha_instructions.cpp, built for them alone), run only where
// sha_path.cpp finds them; the scalar code in sha1.cpp and sha256.cpp is
// the reference they are tested against.

#include <cstddef>
#include <cstdint>

namespace textdes {

void sha1CompressInstructions(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);
void sha256CompressInstructions(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);

} // namespace textdes
