// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace textdes {

// Zeroes `size` bytes at `data` with a store the compiler may not drop as
// dead, for key material and plaintext whose storage is about to be released.
void secureZero(void* data, std::size_t size) noexcept;

// Clears an object when it goes out of scope, however the scope is left: a
// plain object (an array of subkeys) in place, a vector's or byte array's
// whole storage up to its capacity, as one that shrank still holds the bytes
// behind its size.
template <typename Buffer>
class WipedOnExit {
public:
    explicit WipedOnExit(Buffer& buffer) noexcept
        : m_buffer(buffer)
    {
    }
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;
    ~WipedOnExit()
    {
        if constexpr (std::is_trivially_copyable_v<Buffer>)
            secureZero(&m_buffer, sizeof m_buffer);
        else
            secureZero(m_buffer.data(),
                       static_cast<std::size_t>(m_buffer.capacity()) * sizeof *m_buffer.data());
    }

private:
    Buffer& m_buffer;
};

// An allocator that clears every block it hands back, reallocations
// included, so a vector of secrets never leaves a copy behind.
template <typename T>
struct WipingAllocator {
    using value_type = T;

    WipingAllocator() noexcept = default;
    template <typename U>
    WipingAllocator(const WipingAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* block, std::size_t count) noexcept
    {
        secureZero(block, count * sizeof(T));
        std::allocator<T>().deallocate(block, count);
    }

    template <typename U>
    bool operator==(const WipingAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const WipingAllocator<U>&) const noexcept
    {
        return false;
    }
};

template <typename T>
using WipedVector = std::vector<T, WipingAllocator<T>>;

// A working buffer of `size` bytes left uninitialised, as the caller writes
// every byte it reads, and cleared before its storage goes back: one heap
// allocation and no fill, for plaintext on its way through the engine.
class WipedBuffer {
public:
    explicit WipedBuffer(std::size_t size)
        : m_data(new std::uint8_t[size == 0 ? 1 : size])
        , m_size(size)
    {
    }
    WipedBuffer(const WipedBuffer&) = delete;
    WipedBuffer& operator=(const WipedBuffer&) = delete;
    ~WipedBuffer() { secureZero(m_data.get(), m_size); }

    std::uint8_t* data() noexcept { return m_data.get(); }
    const std::uint8_t* data() const noexcept { return m_data.get(); }
    std::size_t size() const noexcept { return m_size; }

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_size;
};

} // namespace textdes
