// SPDX-License-Identifier: MIT

#pragma once

// Where white space stands in a ciphertext's text: the one scan over every
// byte of a file's Base64 that the decoder does not make itself, so it goes
// a vector at a time (SSE2 on every x86-64, AVX2 where the processor has
// it, chosen once at run time), and a byte at a time elsewhere.

#include <cstddef>
#include <vector>

namespace textdes {

// QByteArray::trimmed's white space: ' ' and '\t' to '\r'.
constexpr bool isWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The offset of the first white space among the `size` bytes at `text`, or
// `size` where there is none.
std::size_t findWhiteSpace(const char* text, std::size_t size);

// One way of scanning, for the tests and the benchmark, which hold every
// one this processor runs against the byte-at-a-time loop.
struct WhiteSpaceScan {
    const char* name;
    std::size_t (*find)(const char* text, std::size_t size);
};
std::vector<WhiteSpaceScan> whiteSpaceScans();

} // namespace textdes
