// SPDX-License-Identifier: MIT

#pragma once

#include "core/memory/byte_vector.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A property that does not hold aborts the run, which libFuzzer reports as a
// crash and saves with its input.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace textdes::fuzz {

// Takes the fuzzer's bytes from the front: single bytes for choices, then
// runs of bytes; reads past the end give zeros and empty runs.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    std::uint8_t byte()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }

    ByteVector bytes(std::size_t count)
    {
        count = std::min(count, m_size);
        ByteVector run(m_data, m_data + count);
        m_data += count;
        m_size -= count;
        return run;
    }

    ByteVector rest() { return bytes(m_size); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

} // namespace textdes::fuzz
