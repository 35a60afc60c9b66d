// SPDX-License-Identifier: MIT

#include "core/cipher/blocks.h"

#include "core/cipher/bitsliced.h"
#include "core/cipher/cbc.h"
#include "core/cipher/ecb.h"
#include "core/cipher/fast_transform.h"
#include "core/cipher/kept_schedule.h"
#include "core/cipher/triple_des.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace textdes {

namespace {

std::atomic<ScheduleWipeObserver> wipeObserver{nullptr};

// A thread's kept schedules for one transform, one for each direction.
template <typename Transform>
struct KeptPair {
    KeptSchedule<Transform> slots[2];
};

#if defined(_WIN32)

// The thread's pair, deleted (and so wiped) at thread exit by a fiber-local
// slot's callback. Not a thread_local with a destructor: GCC for Windows may
// free a thread_local's storage before running its destructor at thread
// exit, and destroys thread_local arrays at the wrong address.
template <typename Transform>
KeptPair<Transform>& keptPair()
{
    static const DWORD slot = FlsAlloc([](void* pair) { delete static_cast<KeptPair<Transform>*>(pair); });
    if (slot == FLS_OUT_OF_INDEXES)
        throw std::bad_alloc();
    auto* pair = static_cast<KeptPair<Transform>*>(FlsGetValue(slot));
    if (pair == nullptr) {
        auto made = std::make_unique<KeptPair<Transform>>();
        if (FlsSetValue(slot, made.get()) == FALSE)
            throw std::bad_alloc();
        pair = made.release();
    }
    return *pair;
}

#else

// The thread's pair, on the heap and deleted by a thread_local holder's
// destructor at thread exit.
template <typename Transform>
KeptPair<Transform>& keptPair()
{
    struct Holder {
        std::unique_ptr<KeptPair<Transform>> pair;
    };
    thread_local Holder held;
    if (held.pair == nullptr)
        held.pair = std::make_unique<KeptPair<Transform>>();
    return *held.pair;
}

#endif

// This thread's last key in `direction` through `Transform`, allocated on
// the thread's first call through it, so that a thread that never deciphers
// a long input does not carry the bitsliced schedules (12 KiB a pass).
template <typename Transform>
const BlockCipher<Transform>& keptCipher(CipherDirection direction, const std::uint8_t* key,
                                         std::size_t keySize)
{
    return keptPair<Transform>().slots[static_cast<std::size_t>(direction)].cipher(direction, key, keySize);
}

// Where the blocks go, in place. CBC encryption is one chain, a block at a
// time through the fast transform. Blocks that do not depend on one another's
// result (ECB, and CBC decryption, whose chain needs only ciphertext) go
// bitsliced in whole batches of 128 (256 with AVX2, 512 with AVX-512) where
// the processor has the lanes for it, and the rest through the fast
// transform, four at a time.
// `chain` starts CBC and is left at the last ciphertext block.
//
// A template only so that a build without the bitsliced transform compiles
// no call to it.
template <typename Sliced>
void dispatchBlocks(CipherDirection direction, bool cbc, const std::uint8_t* key, std::size_t keySize,
                    std::uint8_t* chain, std::uint8_t* data, std::size_t count)
{
    if (cbc && direction == CipherDirection::Encrypt) {
        cbcEncrypt(keptCipher<FastTransform>(direction, key, keySize), chain, data, data, count);
        std::memcpy(chain, data + 8 * (count - 1), 8);
        return;
    }
    std::size_t sliced = 0;
    if constexpr (Sliced::available) {
        sliced = count / Sliced::width * Sliced::width;
        if (sliced > 0) {
            const BlockCipher<Sliced>& cipher = keptCipher<Sliced>(direction, key, keySize);
            if (cbc)
                cbcDecrypt(cipher, chain, data, data, sliced);
            else
                ecb(cipher, data, data, sliced);
        }
    }
    if (sliced == count)
        return;
    const BlockCipher<FastTransform>& cipher = keptCipher<FastTransform>(direction, key, keySize);
    std::uint8_t* rest = data + 8 * sliced;
    if (cbc)
        cbcDecrypt(cipher, chain, rest, rest, count - sliced);
    else
        ecb(cipher, rest, rest, count - sliced);
}

} // namespace

void observeScheduleWipes(ScheduleWipeObserver observer)
{
    wipeObserver.store(observer, std::memory_order_relaxed);
}

void reportScheduleWipe(const void* storage, std::size_t size)
{
    if (const ScheduleWipeObserver observer = wipeObserver.load(std::memory_order_relaxed))
        observer(storage, size);
}

void desCipherInPlace(CipherDirection direction, ChainMode mode, const std::uint8_t* key, std::size_t keySize,
                      std::uint8_t* chain, std::uint8_t* data, std::size_t count)
{
    if (count > 0)
        dispatchBlocks<SlicedTransform>(direction, mode != ChainMode::ECB, key, keySize, chain, data, count);
}

} // namespace textdes
