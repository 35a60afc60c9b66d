// SPDX-License-Identifier: MIT
//
// The class's rows: DESEncrypt and DESDecrypt against each peer doing the
// same work on bytes, long texts against 1 MiB, and many threads at once.
#include "peers.h"
#include "rows.h"

#include <textdes/des.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace textdes::bench {

namespace {

// A count other than 1 or 2 reads as three-key Triple-DES; nothing here checks the range.
const char* cipherName(int keys)
{
    return keys == 1 ? "DES" : keys == 2 ? "two-key 3DES" : "3DES";
}

// The larger unit is tested first, because a multiple of a mebibyte is a multiple of 1024 too:
// 1048576 gives "1 MiB", 65536 gives "64 KiB", and 1500, which neither divides, gives "1500-byte".
std::string sizeName(std::size_t bytes)
{
    return bytes % mebibyte == 0 ? std::to_string(bytes / mebibyte) + " MiB"
        : bytes % 1024 == 0      ? std::to_string(bytes / 1024) + " KiB"
                                 : std::to_string(bytes) + "-byte";
}

// The class's timed loop over the samples, each call on the next text.
textdes::bench::Body classLoop(bool encrypt, std::shared_ptr<const TextSamples> samples)
{
    const QString key = keyText(samples->keys);
    // Captures by value: the body runs after this function has returned, and its copy of the
    // shared pointer keeps the texts alive until then.
    return [=](benchmark::State& state) {
        const AllocationCounter counter(state);
        DES& des = *DES::getInstance();
        const std::size_t count = samples->texts.size();
        // Threads start on different texts, so they don't all work on the same one at once: with 3
        // texts, thread 4 starts at index 1. The sample list must not be empty, or the remainder
        // divides by zero.
        std::size_t i = static_cast<std::size_t>(state.thread_index()) % count;
        for (auto _ : state) {
            const QString result = encrypt ? des.DESEncrypt(key, ivText, false, samples->texts[i])
                                           : des.DESDecrypt(key, ivText, false, samples->ciphertexts[i]);
            benchmark::DoNotOptimize(result.constData());
            // Wraps to the first text by a comparison, which keeps a division out of the timed
            // loop.
            i = i + 1 == count ? 0 : i + 1;
        }
        // Both directions count the plaintext's length, not the longer Base64 that decryption
        // reads, so their throughputs share one unit.
        setThroughput(state, samples->textLength);
    };
}

// One peer call doing the class's work on bytes: DES-CBC, then Base64, or
// back. Returns the result's length in `text` or `binary`.
std::size_t peerTextCall(textdes::bench::PeerCipher& peer, bool encrypt, const ByteVector& key,
                         const QByteArray& input, ByteVector& binary, ByteVector& text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.constData());
    const auto size = static_cast<std::size_t>(input.size());
    // `binary` holds the raw ciphertext between the two steps in either direction, and `text`
    // receives the final result. Both must be large enough beforehand, as only pointers go to the
    // peer.
    if (encrypt) {
        const std::size_t length = peer.crypt(true, key, sampleIv.data(), bytes, size, binary.data());
        return peer.encode(binary.data(), length, reinterpret_cast<char*>(text.data()));
    }
    // The decoded length, not the buffer's size, goes on to the decryption, since `binary` is
    // larger than what it holds.
    const std::size_t length = peer.decode(input.constData(), size, binary.data());
    return peer.crypt(false, key, sampleIv.data(), binary.data(), length, text.data());
}

} // namespace

Comparison classRow(bool encrypt, std::shared_ptr<const TextSamples> samples, double mark)
{
    const int keys = samples->keys;
    const std::size_t count = samples->texts.size();
    const std::size_t bytes = samples->textLength;
    const std::string row = std::string(encrypt ? "DESEncrypt, " : "DESDecrypt, ") + sizeName(bytes)
        + " text, " + cipherName(keys) + (count > 2 ? ", per call" : "");
    const ByteVector keyBytes = keyBytesOf(keys);
    const QString key = keyText(keys);
    // One untimed call on sample 0, the same sample the peers' closures take, so that the results
    // can be compared byte for byte.
    Side ours{"textdes", classLoop(encrypt, samples), [=] {
                  DES& des = *DES::getInstance();
                  const QString result = encrypt
                      ? des.DESEncrypt(key, ivText, false, samples->texts[0])
                      : des.DESDecrypt(key, ivText, false, samples->ciphertexts[0]);
                  // Base64 is plain ASCII, so Latin-1 loses nothing; decrypted text may hold any
                  // character and goes back to UTF-8, to match the bytes a peer returns.
                  const QByteArray resultBytes = encrypt ? result.toLatin1() : result.toUtf8();
                  return resultBytes.toStdString();
              }};
    std::vector<Side> peers;
    for (const Library library : textdes::bench::libraries()) {
        // The reference return type is spelled out because a lambda would otherwise return a
        // QByteArray by value, adding a copy to each timed peer call. The reference stays valid
        // through the captured shared pointer.
        const auto input = [=](std::size_t i) -> const QByteArray& {
            return encrypt ? samples->textBytes[i] : samples->ciphertextBytes[i];
        };
        peers.push_back({textdes::bench::peerName(library, true),
                         [=](benchmark::State& state) {
                             // The peer and its buffers are made before the loop, so their setup
                             // stays out of the measured time.
                             const auto peer = textdes::bench::makePeer(library);
                             // Room for padding and Base64 at small sizes as well: 16 bytes pad to
                             // 24 and encode to 32 characters, and the buffer has 96.
                             ByteVector binary(2 * bytes + 64);
                             ByteVector text(2 * bytes + 64);
                             std::size_t i = 0;
                             for (auto _ : state) {
                                 peerTextCall(*peer, encrypt, keyBytes, input(i), binary, text);
                                 benchmark::DoNotOptimize(text.data());
                                 i = i + 1 == count ? 0 : i + 1;
                             }
                             setThroughput(state, bytes);
                         },
                         [=] {
                             const auto peer = textdes::bench::makePeer(library);
                             ByteVector binary(2 * bytes + 64);
                             ByteVector text(2 * bytes + 64);
                             // The returned length cuts off the unused tail of the buffer, which
                             // would otherwise make equal results differ.
                             return stringOf(text.data(),
                                             peerTextCall(*peer, encrypt, keyBytes, input(0), binary, text));
                         }});
    }
    return {row, mark, ours, peers};
}

Scaling sizeRow(bool encrypt, std::shared_ptr<const TextSamples> small, std::size_t largeSize,
                const SampleSource& large, double ceiling)
{
    // The name reads as a ratio, long size over short, such as "DESDecrypt, 64 MiB / 1 MiB".
    const std::string row = std::string(encrypt ? "DESEncrypt, " : "DESDecrypt, ") + sizeName(largeSize)
        + " / " + sizeName(small->textLength);
    // A few repetitions of the long calls, which take up to seconds each.
    const int repetitions = largeSize >= 64 * mebibyte ? 10 : 0;
    // `large` is a function, called only when the long body runs and before its timed loop starts,
    // so the big text isn't made while the rows are being built. The closures for comparing
    // results stay empty.
    return {row,
            ceiling,
            {"short", classLoop(encrypt, small), {}},
            {"long", [=](benchmark::State& state) { classLoop(encrypt, large())(state); }, {}, repetitions}};
}

ThreadScaling threadRow(std::shared_ptr<const TextSamples> samples, double floor)
{
    const std::size_t count = samples->texts.size();
    const ByteVector keyBytes = keyBytesOf(samples->keys);
    const std::size_t bytes = samples->textLength;
    Side peer{textdes::bench::peerName(Library::OpenSsl, true),
              [=](benchmark::State& state) {
                  // The body runs once in each thread, so every thread gets its own peer and
                  // buffers and none of them write to shared memory.
                  const auto openssl = textdes::bench::makePeer(Library::OpenSsl);
                  ByteVector binary(2 * bytes + 64);
                  ByteVector text(2 * bytes + 64);
                  const AllocationCounter counter(state);
                  // The same starting rule as classLoop, so thread for thread both sides go
                  // through the texts in the same order.
                  std::size_t i = static_cast<std::size_t>(state.thread_index()) % count;
                  for (auto _ : state) {
                      peerTextCall(*openssl, false, keyBytes, samples->ciphertextBytes[i], binary, text);
                      benchmark::DoNotOptimize(text.data());
                      i = i + 1 == count ? 0 : i + 1;
                  }
                  setThroughput(state, bytes);
              },
              {}};
    // Only decryption is measured here. Both sides ask for 20 repetitions, so neither gets more
    // runs than the other.
    return {"DESDecrypt, " + sizeName(bytes) + " texts",
            floor,
            {{"textdes", classLoop(false, samples), {}, 20}, {peer.name, peer.body, {}, 20}}};
}

} // namespace textdes::bench
