// SPDX-License-Identifier: MIT

#pragma once

// The rows of textdes_bench, one builder for each kind, and the helpers
// every row's timed loop and sample share.

#include "ratio_table.h"
#include "samples.h"

#include "core/base64/base64.h"
#include "core/hash/digests.h"
#include "core/memory/byte_vector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace textdes::bench {

inline std::string stringOf(const std::uint8_t* bytes, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

inline std::string stringOf(const ByteVector& bytes)
{
    return stringOf(bytes.data(), bytes.size());
}

inline void setThroughput(benchmark::State& state, std::size_t bytesPerIteration)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerIteration));
}

// Which transform the engine's decryption rows run: the one the engine
// chooses, or each path forced in turn.
enum class Path { Chosen, Table, Sse2, Avx2, Avx512 };

bool pathRunsHere(Path path);

// The engine on 1 MiB: ours builds its key schedules on every call, as each
// peer sets up its key on every call.
Comparison engineRow(bool encrypt, int keys, double mark, Path path = Path::Chosen);

// The class against each peer doing the same work on bytes.
Comparison classRow(bool encrypt, std::shared_ptr<const TextSamples> samples, double mark);

// DESDecrypt and DESEncrypt of long texts against 1 MiB, per byte.
Scaling sizeRow(bool encrypt, std::shared_ptr<const TextSamples> small, std::size_t largeSize,
                const SampleSource& large, double ceiling);

// DESDecrypt on many threads at once, against OpenSSL's Base64 and EVP
// decryption doing the same on each thread with its own context.
ThreadScaling threadRow(std::shared_ptr<const TextSamples> samples, double floor);

// The codec on `path`, or on the widest the processor has when `forced` is
// false; every loop sets its own, as rows run in random order.
Comparison codecRow(bool encode, Base64Path path, bool forced, double mark);

// The bit-array reference against the fast transform, block by block.
Comparison referenceRow();

// PBKDF2 over `digest` at 10^6 iterations against OpenSSL's.
Comparison pbkdf2Row(ShaDigest digest, double mark);

// desCipherChains on `count` messages of `blocks` blocks each, against
// OpenSSL's EVP and DES_ calls a message at a time.
Comparison chainRow(bool encrypt, int keys, std::size_t count, std::size_t blocks, double mark);

// The processor's name and the flags that choose the engine's and the
// peers' paths (sse2, avx2, avx512f, gfni, sha_ni), printed first.
void printProcessor();

// encryptByteArrays or decryptByteArrays on `count` texts of `length`
// bytes a call, against OpenSSL's EVP and Base64 one text at a time, or
// (`againstOneText`) against textdes's own one-text function in a loop.
Comparison manyTextsRow(bool encrypt, int keys, int count, int length, double mark,
                        bool againstOneText = false);

// The one line for Intel's multi-buffer library, which is not linked.
void sayMultiBufferPeer();

} // namespace textdes::bench
