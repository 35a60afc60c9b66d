// SPDX-License-Identifier: MIT
//
// The heap allocations of the class's text operations: a short text's piece
// sits on the stack, so a short call makes no allocation besides its result
// (the Qt layer's), and a long one makes one, its piece. This program
// replaces operator new to count them while a call is watched.
#include "core/base64/base64.h"
#include "core/text/class_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

void* allocate(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace textdes {
namespace {

const std::uint8_t key[8] = {'8', 'b', 'y', 't', 'e', 'k', 'e', 'y'};
const std::uint8_t iv[8] = {'i', 'n', 'i', 't', 'v', 'e', 'c', 't'};

template <typename Call>
int allocationsOf(Call call)
{
    allocations = 0;
    counting = true;
    call();
    counting = false;
    return allocations;
}

TEST(ClassTextAllocationTest, AShortTextsPieceIsOnTheStackALongOnesOnTheHeap)
{
    for (const std::size_t length : {std::size_t{1}, std::size_t{64}, std::size_t{200}, std::size_t{4000}}) {
        const std::u16string plaintext(length, u'a');
        std::u16string text(static_cast<std::size_t>(base64EncodedSize(length - length % 8 + 8)), u'#');
        // Built once before counting, as the engine's kept schedules are.
        encipherClassText(key, sizeof key, iv, plaintext.data(), length, &text[0]);
        std::u16string storage(classDecipheredSize(text.size()), u'#');
        decipherClassText(key, sizeof key, iv, text.data(), text.size(), &storage[0]);

        const int expected = length <= 200 ? 0 : 1;
        EXPECT_EQ(allocationsOf(
                      [&] { encipherClassText(key, sizeof key, iv, plaintext.data(), length, &text[0]); }),
                  expected)
            << length;
        Deciphered result{};
        EXPECT_EQ(allocationsOf([&] {
                      result = decipherClassText(key, sizeof key, iv, text.data(), text.size(), &storage[0]);
                  }),
                  expected)
            << length;
        EXPECT_EQ(result.form, DecipheredForm::Units);
        EXPECT_EQ(storage.substr(0, result.length), plaintext);
    }
}

} // namespace
} // namespace textdes
