// SPDX-License-Identifier: MIT

#pragma once

// The vector scans of white_space.cpp, each in a file built for its own
// instructions.

#include <cstddef>

namespace textdes::whitespacesimd {

std::size_t findAvx2(const char* text, std::size_t size);

} // namespace textdes::whitespacesimd
