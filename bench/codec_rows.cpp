// SPDX-License-Identifier: MIT
//
// The Base64 codec's rows: encoding and decoding 1 MiB against the peers'
// own Base64, on the widest path the processor has or on each forced.
#include "peers.h"
#include "rows.h"

#include "core/base64/base64.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace textdes::bench {

namespace {

const char* pathName(textdes::Base64Path path)
{
    switch (path) {
    case textdes::Base64Path::Scalar:
        return "scalar";
    case textdes::Base64Path::Ssse3:
        return "SSSE3";
    case textdes::Base64Path::Avx2:
        return "AVX2";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "?";
}

} // namespace

Comparison codecRow(bool encode, textdes::Base64Path path, bool forced, double mark)
{
    // The fixed seed gives the same bytes in every run. The decoding input is this codec's own
    // encoding of them, so both directions work on the same data.
    auto bytes = std::make_shared<ByteVector>(randomBytes(mebibyte, 21));
    auto text = std::make_shared<ByteVector>(textdes::base64Encode(*bytes));
    // Throughput counts the input of each direction: 1048576 bytes for encoding, 1398104 Base64
    // characters for decoding, as 349526 groups of four are needed.
    const std::size_t size = encode ? bytes->size() : text->size();
    const auto ourCall = [=] {
        // Demanded by the decoder's signature; the callers go by the vector's own size.
        std::int32_t decodedSize = 0;
        return encode ? textdes::base64Encode(*bytes) : textdes::base64Decode(*text, decodedSize);
    };
    Side ours{"textdes",
              [=](benchmark::State& state) {
                  // Set when the body runs, not when the row is built: rows are built ahead, and
                  // another row may have chosen a different path since.
                  textdes::base64UsePath(path);
                  const AllocationCounter counter(state);
                  for (auto _ : state) {
                      const ByteVector result = ourCall();
                      benchmark::DoNotOptimize(result.data());
                  }
                  setThroughput(state, size);
              },
              [=] {
                  textdes::base64UsePath(path);
                  // The lenient decoder gives the closing "=" as zero bytes, which peers drop.
                  ByteVector result = ourCall();
                  // 1 MiB leaves one byte over after the groups of three, so the text ends in "=="
                  // and decodes to 1048578 bytes; the last two are cut here. The minimum keeps a
                  // result that came out too short from being filled up with zeros.
                  if (!encode)
                      result.resize(std::min(result.size(), bytes->size()));
                  // Puts the widest path back, so a forced one doesn't outlast this closure.
                  textdes::base64UsePath(textdes::base64WidestPath());
                  return stringOf(result);
              }};
    std::vector<Side> peers;
    for (const Library library : textdes::bench::libraries()) {
        if (library == Library::Gcrypt || library == Library::OpenSslDes) // OpenSSL's Base64 again
            continue;
        // Returns the length the peer wrote. The vector is never resized, so the caller must size
        // it first.
        const auto peerCall = [=](textdes::bench::PeerCipher& peer, ByteVector& result) {
            return encode
                ? peer.encode(bytes->data(), bytes->size(), reinterpret_cast<char*>(result.data()))
                : peer.decode(reinterpret_cast<const char*>(text->data()), text->size(), result.data());
        };
        peers.push_back({textdes::bench::peerName(library, true),
                         [=](benchmark::State& state) {
                             const auto peer = textdes::bench::makePeer(library);
                             for (auto _ : state) {
                                 // A fresh buffer per call, as the codec allocates its result.
                                 ByteVector result(encode ? text->size() + 1 : bytes->size() + 3);
                                 peerCall(*peer, result);
                                 benchmark::DoNotOptimize(result.data());
                             }
                             setThroughput(state, size);
                         },
                         [=] {
                             const auto peer = textdes::bench::makePeer(library);
                             // One byte more than the text leaves room for a closing null, and
                             // three more than the bytes for a decoder that writes whole groups of
                             // three, padding included.
                             ByteVector result(encode ? text->size() + 1 : bytes->size() + 3);
                             // The two arguments may be evaluated in either order; that is
                             // harmless, since the peer writes through the pointer without moving
                             // the buffer.
                             return stringOf(result.data(), peerCall(*peer, result));
                         }});
    }
    std::string row = encode ? "base64Encode, 1 MiB" : "base64Decode, 1 MiB";
    if (forced)
        row += std::string(", ") + pathName(path);
    return {row, mark, ours, peers};
}

} // namespace textdes::bench
