// SPDX-License-Identifier: MIT
//
// The list functions' rows: encryptByteArrays and decryptByteArrays on a
// whole list a call, against OpenSSL's EVP and Base64 one text at a time
// and against textdes's own one-text function in a loop.
#include "peers.h"
#include "rows.h"

#include <textdes/textdes.h>

#include <QByteArray>
#include <QByteArrayList>

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

namespace textdes::bench {

namespace {

// Builds one table row that times textdes's list functions on a whole list against a single
// opponent: either its own one-text functions in a loop, or OpenSSL. manyTextsRow takes its lists
// from listSamples and hands back closures, for each side a timed body and a plain function that
// gives the side's whole output as one string. The closures capture by value, so the shared
// pointer keeps the samples alive after manyTextsRow has returned. One iteration covers the whole
// list on either side, which keeps the throughputs comparable.
struct ListSamples {
    QByteArrayList plaintexts;
    QByteArrayList ciphertexts; // one line of Base64 each
};

std::shared_ptr<const ListSamples> listSamples(int keys, int count, int length, unsigned seed)
{
    auto made = std::make_shared<ListSamples>();
    // QByteArray copies the 8 * keys bytes (8 for one key, 24 for three), so nothing here points
    // into keyBytesOf's result after this statement.
    const Key key
        = Key::fromBytes(QByteArray(reinterpret_cast<const char*>(keyBytesOf(keys).data()), 8 * keys),
                         QByteArray(reinterpret_cast<const char*>(sampleIv.data()), 8));
    std::uint32_t state = seed;
    for (int i = 0; i < count; ++i) {
        QByteArray bytes(length, '\0');
        for (char& byte : bytes) {
            // A linear congruential step modulo 2^32, by unsigned wrap-around. The top byte is
            // taken because the low bits of such a generator repeat after short periods. Seed 1091
            // steps to 2829900998, whose top byte is 0xA8. The state runs on from text to text, so
            // the texts differ, yet a given seed makes the same list again.
            state = state * 1664525u + 1013904223u;
            byte = static_cast<char>(state >> 24);
        }
        made->ciphertexts.append(encryptBytes(key, bytes).text.toLatin1());
        made->plaintexts.append(bytes);
    }
    return made;
}

std::string joined(const QByteArrayList& list)
{
    // Plaintexts are arbitrary bytes and may hold newlines or zeros themselves: the string is fit
    // for comparing whole, not for splitting back into texts.
    return list.join('\n').toStdString();
}

template <typename Results>
std::string joinedResults(const Results& results)
{
    QByteArrayList parts;
    for (const auto& one : results) {
        // The branch not chosen is discarded when the template is instantiated, so a result type
        // needs only the member that its own branch reads.
        if constexpr (std::is_same_v<typename Results::value_type, TextResult>)
            parts.append(one.text.toLatin1());
        else
            parts.append(one.bytes);
    }
    return joined(parts);
}

} // namespace

Comparison manyTextsRow(bool encrypt, int keys, int count, int length, double mark, bool againstOneText)
{
    // The seed leaves out count and direction: rows with the same keys and length share their
    // texts, a shorter list being the start of a longer one. One key and 1024 bytes give 60 + 7 +
    // 1024 = 1091.
    const auto samples = listSamples(keys, count, length, 60 + static_cast<unsigned>(keys * 7 + length));
    const ByteVector keyBytes = keyBytesOf(keys);
    const Key key = Key::fromBytes(QByteArray(reinterpret_cast<const char*>(keyBytes.data()), 8 * keys),
                                   QByteArray(reinterpret_cast<const char*>(sampleIv.data()), 8));
    // Plaintext bytes in both directions, not the longer Base64 that decryption reads. The casts
    // come before the product so that it is not computed in int.
    const std::size_t total = static_cast<std::size_t>(count) * static_cast<std::size_t>(length);
    const std::string row = std::string(encrypt ? "encryptByteArrays, " : "decryptByteArrays, ")
        + std::to_string(count) + " x "
        + (length % 1024 == 0 ? std::to_string(length / 1024) + " KiB" : std::to_string(length) + " B")
        + (keys == 1 ? ", DES" : ", 3DES") + (againstOneText ? ", vs one text a call" : "");
    const auto list = [=] {
        return encrypt ? joinedResults(encryptByteArrays(key, samples->plaintexts))
                       : joinedResults(decryptByteArrays(key, samples->ciphertexts));
    };
    Side ours{"textdes, one list a call",
              [=](benchmark::State& state) {
                  const AllocationCounter counter(state);
                  for (auto _ : state) {
                      if (encrypt) {
                          // The results are destroyed inside the loop, so freeing them is part of
                          // the measured time.
                          const QVector<TextResult> results = encryptByteArrays(key, samples->plaintexts);
                          benchmark::DoNotOptimize(results.size());
                      } else {
                          const QVector<BytesResult> results = decryptByteArrays(key, samples->ciphertexts);
                          benchmark::DoNotOptimize(results.size());
                      }
                  }
                  setThroughput(state, total);
              },
              list};
    Side oneAtATime{"textdes, one text a call",
                    [=](benchmark::State& state) {
                        for (auto _ : state) {
                            // The whole list is one iteration here too, to match the one list call
                            // of the other side and the bytes in total.
                            for (int i = 0; i < count; ++i) {
                                if (encrypt) {
                                    const TextResult one = encryptBytes(key, samples->plaintexts[i]);
                                    benchmark::DoNotOptimize(one.text.constData());
                                } else {
                                    const BytesResult one = decryptFromBytes(key, samples->ciphertexts[i]);
                                    benchmark::DoNotOptimize(one.bytes.constData());
                                }
                            }
                        }
                        setThroughput(state, total);
                    },
                    [=] {
                        QByteArrayList parts;
                        for (int i = 0; i < count; ++i)
                            parts.append(encrypt ? encryptBytes(key, samples->plaintexts[i]).text.toLatin1()
                                                 : decryptFromBytes(key, samples->ciphertexts[i]).bytes);
                        return joined(parts);
                    }};
    // OpenSSL's context made once, the key set up on every text, as a
    // program with many texts would call it; Base64 as the class's rows have it.
    const auto peerCall = [=](PeerCipher& peer, int i, ByteVector& binary, ByteVector& text) {
        // Both directions leave their result in text and return its length; binary holds the raw
        // ciphertext in between. Encryption enciphers and then encodes, decryption decodes and
        // then deciphers.
        if (encrypt) {
            const QByteArray& input = samples->plaintexts[i];
            const std::size_t size = peer.crypt(true, keyBytes, sampleIv.data(),
                                                reinterpret_cast<const std::uint8_t*>(input.constData()),
                                                static_cast<std::size_t>(input.size()), binary.data());
            return peer.encode(binary.data(), size, reinterpret_cast<char*>(text.data()));
        }
        const QByteArray& input = samples->ciphertexts[i];
        const std::size_t size
            = peer.decode(input.constData(), static_cast<std::size_t>(input.size()), binary.data());
        return peer.crypt(false, keyBytes, sampleIv.data(), binary.data(), size, text.data());
    };
    Side openssl{peerName(Library::OpenSsl, true) + ", one text a call",
                 [=](benchmark::State& state) {
                     // Made outside the loop, so neither the context nor the buffers are timed.
                     // Twice the length plus 64 leaves room for padding and Base64: 1024 bytes
                     // become 1032 of ciphertext and 1376 characters, in a buffer of 2112.
                     const auto peer = makePeer(Library::OpenSsl);
                     ByteVector binary(2 * static_cast<std::size_t>(length) + 64);
                     ByteVector text(2 * static_cast<std::size_t>(length) + 64);
                     for (auto _ : state) {
                         for (int i = 0; i < count; ++i) {
                             peerCall(*peer, i, binary, text);
                             benchmark::DoNotOptimize(text.data());
                         }
                     }
                     setThroughput(state, total);
                 },
                 [=] {
                     const auto peer = makePeer(Library::OpenSsl);
                     ByteVector binary(2 * static_cast<std::size_t>(length) + 64);
                     ByteVector text(2 * static_cast<std::size_t>(length) + 64);
                     QByteArrayList parts;
                     for (int i = 0; i < count; ++i) {
                         const std::size_t size = peerCall(*peer, i, binary, text);
                         parts.append(
                             QByteArray(reinterpret_cast<const char*>(text.data()), static_cast<int>(size)));
                     }
                     return joined(parts);
                 }};
    // Both opponents have been built by now, but that costs little: a peer is made only when one
    // of OpenSSL's closures runs.
    if (againstOneText)
        return {row, mark, ours, {oneAtATime}};
    return {row, mark, ours, {openssl}};
}

void sayMultiBufferPeer()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // The check only picks which reason is printed; the library goes unmeasured either way.
    const bool avx512 = __builtin_cpu_supports("avx512f");
#else
    const bool avx512 = false;
#endif
    std::printf("many texts: Intel's multi-buffer library (intel-ipsec-mb) runs its DES lanes on AVX-512%s: "
                "not measured\n",
                avx512 ? ", not linked into this build" : ", which this machine lacks");
}

} // namespace textdes::bench
