// SPDX-License-Identifier: MIT
//
// The schedule of each thread's last key, kept from call to call: the blocks
// are OpenSSL's whether the key is the one kept or replaces it, on two
// threads whose keys alternate, and a schedule replaced or left by an ending
// thread is wiped, on that thread alone.
#include "core/cipher/blocks.h"
#include "core/cipher/kept_schedule.h"
#include "support/hex.h"
#include "support/openssl_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace textdes {
namespace {

using testing::OpenSslPadding;
using testing::opensslCipher;
using testing::toHex;

ByteVector randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    ByteVector bytes(size);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

const ByteVector iv = randomBytes(8, 1);

// The wipes the observer saw: on which thread, and whether every byte was zero.
struct Wipe {
    std::thread::id thread;
    bool zero;
};
std::mutex wipesMutex;
std::vector<Wipe> wipes;

void recordWipe(const void* storage, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(storage);
    const bool zero = size > 0 && std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0; });
    const std::lock_guard<std::mutex> lock(wipesMutex);
    wipes.push_back({std::this_thread::get_id(), zero});
}

class KeptScheduleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wipes.clear();
        observeScheduleWipes(recordWipe);
    }
    void TearDown() override { observeScheduleWipes(nullptr); }

    static std::size_t wipesOn(std::thread::id thread)
    {
        const std::lock_guard<std::mutex> lock(wipesMutex);
        return static_cast<std::size_t>(
            std::count_if(wipes.begin(), wipes.end(), [&](const Wipe& w) { return w.thread == thread; }));
    }
    static std::size_t wipeCount()
    {
        const std::lock_guard<std::mutex> lock(wipesMutex);
        return wipes.size();
    }
    static bool allZero()
    {
        const std::lock_guard<std::mutex> lock(wipesMutex);
        return std::all_of(wipes.begin(), wipes.end(), [](const Wipe& w) { return w.zero; });
    }
};

// Runs each step on the thread it names (0 or 1), one step at a time in
// order, both threads alive until the last step.
void runInTurn(const std::vector<std::pair<int, std::function<void()>>>& steps, std::thread::id ids[2])
{
    std::mutex mutex;
    std::condition_variable turn;
    std::size_t next = 0;
    const auto worker = [&](int self) {
        std::unique_lock<std::mutex> lock(mutex);
        ids[self] = std::this_thread::get_id();
        while (true) {
            turn.wait(lock, [&] { return next == steps.size() || steps[next].first == self; });
            if (next == steps.size())
                return;
            steps[next].second();
            ++next;
            turn.notify_all();
        }
    };
    std::thread first(worker, 0);
    std::thread second(worker, 1);
    first.join();
    second.join();
}

// In place from `iv`, as the class's pieces call it; compared with OpenSSL.
void expectOpenSslBlocks(CipherDirection direction, const ByteVector& key, const ByteVector& input)
{
    ByteVector blocks = input;
    std::uint8_t chain[8];
    std::copy(iv.begin(), iv.end(), chain);
    desCipherInPlace(direction, ChainMode::CBC, key.data(), key.size(), chain, blocks.data(),
                     blocks.size() / 8);
    EXPECT_EQ(toHex(blocks),
              toHex(opensslCipher(direction == CipherDirection::Encrypt, true, OpenSslPadding::None, key, iv,
                                  input)))
        << "key " << toHex(key) << ", " << input.size() << " bytes";
}

TEST_F(KeptScheduleTest, KeysAlternatingOnTwoThreadsGiveOpenSslsBlocks)
{
    // Keys that differ only in their last used byte, and by length alone,
    // each of which a comparison of too few bytes would take for another.
    ByteVector des = randomBytes(8, 2);
    ByteVector tripleDes = randomBytes(24, 3);
    ByteVector lastByteOther = tripleDes;
    lastByteOther[23] ^= 0x10;
    const ByteVector twoKey(tripleDes.begin(), tripleDes.begin() + 16);
    ByteVector desOfTriple(tripleDes.begin(), tripleDes.begin() + 8);
    const std::vector<ByteVector> keys = {des, tripleDes, lastByteOther, twoKey, desOfTriple, des, tripleDes};
    // 40 blocks go through the fast transform alone; 300 also bitsliced.
    const ByteVector shortInput = randomBytes(8 * 40, 4);
    const ByteVector longInput = randomBytes(8 * 300, 5);

    std::vector<std::pair<int, std::function<void()>>> steps;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (const int thread : {0, 1}) {
            // The threads go through the keys in opposite orders.
            const ByteVector& key = keys[thread == 0 ? i : keys.size() - 1 - i];
            for (const ByteVector* input : {&shortInput, &longInput}) {
                steps.push_back({thread, [k = &key, input] {
                                     expectOpenSslBlocks(CipherDirection::Encrypt, *k, *input);
                                     expectOpenSslBlocks(CipherDirection::Decrypt, *k, *input);
                                     expectOpenSslBlocks(CipherDirection::Decrypt, *k, *input); // kept
                                 }});
            }
        }
    }
    std::thread::id ids[2];
    runInTurn(steps, ids);
    EXPECT_TRUE(allZero());
}

TEST_F(KeptScheduleTest, AScheduleIsWipedWhenReplacedAndAtThreadExitOnItsOwnThread)
{
    const ByteVector first = randomBytes(16, 6);
    const ByteVector second = randomBytes(8, 7);
    const ByteVector input = randomBytes(8 * 3, 8);
    std::size_t wipesOnFirst[4] = {};
    std::size_t wipesOnSecond[4] = {};
    std::thread::id ids[2];
    const auto count = [&](std::size_t at) {
        wipesOnFirst[at] = wipesOn(ids[0]);
        wipesOnSecond[at] = wipesOn(ids[1]);
    };
    const auto decrypt = [&](const ByteVector& key) {
        return [k = &key, &input] { expectOpenSslBlocks(CipherDirection::Decrypt, *k, input); };
    };
    runInTurn({{0, decrypt(first)},
               {1, decrypt(second)}, // another thread's key replaces nothing here
               {0, decrypt(first)},  // still kept
               {0, [&] { count(0); }},
               {0, decrypt(second)}, // replaces the first
               {0, [&] { count(1); }},
               {0, decrypt(second)},
               {0, [&] { count(2); }}},
              ids);
    EXPECT_EQ(wipesOnFirst[0], 0u);
    EXPECT_EQ(wipesOnSecond[0], 0u);
    EXPECT_EQ(wipesOnFirst[1], 1u);
    EXPECT_EQ(wipesOnFirst[2], 1u);
    // Each thread's last key goes with it. Counted all together: under
    // MinGW's threads a thread's thread_locals are destroyed once join has
    // returned, when its id is no longer its own.
    for (int wait = 0; wait < 200 && wipeCount() < 3; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(wipeCount(), 3u);
    EXPECT_TRUE(allZero());
}

} // namespace
} // namespace textdes
