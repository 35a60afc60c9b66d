// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>

namespace textdes {

// Fills `size` bytes from the system's random source: getrandom() on Linux,
// /dev/urandom on other Unix systems, rand_s() (RtlGenRandom) on Windows.
// Aborts the process where the source fails, as no caller can go on
// without it.
void systemRandom(std::uint8_t* bytes, std::size_t size);

} // namespace textdes
