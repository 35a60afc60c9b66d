// SPDX-License-Identifier: MIT
//
// The engine's rows: DES and Triple-DES CBC on 1 MiB against each peer, on
// the transform the engine chooses or on each path forced in turn.
#include "peers.h"
#include "rows.h"

#include "core/cipher/bitsliced.h"
#include "core/cipher/cbc.h"
#include "core/cipher/engine.h"
#include "core/cipher/fast_transform.h"
#include "core/cipher/padding.h"
#include "core/cipher/triple_des.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace textdes::bench {

namespace {

ByteVector engineCall(bool encrypt, const ByteVector& input, const ByteVector& key)
{
    // Starts empty and is filled by desCipher. Padding adds a whole block to an input that already
    // fills its last one, so 1 MiB encrypts to 1048584 bytes.
    ByteVector output;
    textdes::desCipher(encrypt ? textdes::CipherDirection::Encrypt : textdes::CipherDirection::Decrypt,
                       textdes::ChainMode::CBC, textdes::PaddingScheme::PKCS5Padding, iv8, input, output,
                       key);
    return output;
}

const char* pathName(Path path)
{
    // The suffix goes straight after "engine" in the row's name, hence the leading comma, and
    // nothing at all for the engine's own choice.
    switch (path) {
    case Path::Chosen:
        return "";
    case Path::Table:
        return ", table";
    case Path::Sse2:
        return ", SSE2";
    case Path::Avx2:
        return ", AVX2";
    case Path::Avx512:
        return ", AVX-512";
    }
    return "";
}

using Lanes = textdes::SlicedTransform::Lanes;

// Chosen and Table fall through to Sse2 as well, so callers must sort those two out first, as
// ForcedPath and pathRunsHere both do.
Lanes lanesOf(Path path)
{
    return path == Path::Avx512 ? Lanes::Avx512 : path == Path::Avx2 ? Lanes::Avx2 : Lanes::Sse2;
}

// The bitsliced lanes a path forces while it runs, and the engine's own
// choice again after.
class ForcedPath {
public:
    // The current lanes are read in the initializer, before the body switches them; read any
    // later, the destructor would restore the forced ones.
    explicit ForcedPath(Path path)
        : m_chosen(textdes::SlicedTransform::lanes())
    {
        // The result of useLanes isn't looked at; whether the processor has these lanes is a
        // question for pathRunsHere beforehand.
        if (path != Path::Chosen && path != Path::Table)
            textdes::SlicedTransform::useLanes(lanesOf(path));
    }
    // A copy would restore the lanes a second time, at the end of its own life.
    ForcedPath(const ForcedPath&) = delete;
    ForcedPath& operator=(const ForcedPath&) = delete;
    ~ForcedPath() { textdes::SlicedTransform::useLanes(m_chosen); }

private:
    Lanes m_chosen;
};

// The engine's decryption with the table transform alone: the same CBC code
// on the same buffer in place, and the same padding removal.
ByteVector tableDecrypt(const ByteVector& input, const ByteVector& key)
{
    using namespace textdes;
    // The decryption works in place, and the input is shared by all runs, so it needs a copy.
    ByteVector output(input);
    std::uint8_t chain[8];
    std::copy(iv8.begin(), iv8.end(), chain);
    // For the 1048584 bytes that 1 MiB encrypts to, this is 131073 blocks.
    const std::size_t blocks = output.size() / 8;
    cbcDecrypt(BlockCipher<FastTransform>(CipherDirection::Decrypt, key), chain, output.data(), output.data(),
               blocks);
    // Must come after the decryption, because the padding's length is stored in the last decrypted
    // byte. Here that is a full block of eights, and 1048576 bytes remain.
    removePkcs5Padding(output, static_cast<std::uint32_t>(blocks));
    return output;
}

ByteVector pathCall(Path path, bool encrypt, const ByteVector& input, const ByteVector& key)
{
    // Only decryption has a table version of its own. Encryption under Table goes on to the
    // engine, with no lanes forced.
    if (path == Path::Table && !encrypt)
        return tableDecrypt(input, key);
    const ForcedPath forced(path);
    return engineCall(encrypt, input, key);
}

} // namespace

bool pathRunsHere(Path path)
{
    if (path == Path::Chosen || path == Path::Table)
        return true;
    // Without a bitsliced transform the answer is known, and no lanes are touched.
    if constexpr (!textdes::SlicedTransform::available)
        return false;
    // useLanes both tests and switches, so the probe has to save the current lanes and put them
    // back, or merely asking would change what the engine uses next.
    const Lanes chosen = textdes::SlicedTransform::lanes();
    const bool runs = textdes::SlicedTransform::useLanes(lanesOf(path));
    textdes::SlicedTransform::useLanes(chosen);
    return runs;
}

Comparison engineRow(bool encrypt, int keys, double mark, Path path)
{
    const ByteVector key = engineKey(keys);
    // The seed depends on the key count alone (11 for one key, 13 for three), so every path and
    // peer of a cipher gets the same plaintext.
    auto input = std::make_shared<ByteVector>(randomBytes(mebibyte, 10 + static_cast<unsigned>(keys)));
    // Decryption needs valid ciphertext with its padding, made here once by the engine on its
    // current lanes.
    if (!encrypt)
        *input = engineCall(true, *input, key);
    const std::string row = std::string(keys == 1 ? "DES-CBC " : "3DES-CBC ")
        + (encrypt ? "encrypt" : "decrypt") + ", 1 MiB, engine" + pathName(path);
    Side ours{"textdes",
              [=](benchmark::State& state) {
                  // Held around the whole loop, so switching the lanes isn't timed and they are
                  // restored when the body ends.
                  const ForcedPath forced(path);
                  const AllocationCounter counter(state);
                  for (auto _ : state) {
                      // Repeats pathCall's choice instead of calling it, since pathCall would make
                      // a ForcedPath inside every timed iteration.
                      const ByteVector output = path == Path::Table && !encrypt
                          ? tableDecrypt(*input, key)
                          : engineCall(encrypt, *input, key);
                      benchmark::DoNotOptimize(output.data());
                  }
                  setThroughput(state, input->size());
              },
              [=] { return stringOf(pathCall(path, encrypt, *input, key)); }};
    std::vector<Side> peers;
    for (const Library library : textdes::bench::libraries()) {
        // Shared by the timed and the checking closure, so both make exactly the same call.
        const auto run = [=](textdes::bench::PeerCipher& peer, ByteVector& output) {
            return peer.crypt(encrypt, key, iv8.data(), input->data(), input->size(), output.data());
        };
        peers.push_back({textdes::bench::peerName(library, false),
                         [=](benchmark::State& state) {
                             const auto peer = textdes::bench::makePeer(library);
                             // Eight bytes more than the input, for the whole block of padding
                             // that encrypting 1 MiB adds.
                             ByteVector output(input->size() + 8);
                             for (auto _ : state) {
                                 run(*peer, output);
                                 benchmark::DoNotOptimize(output.data());
                             }
                             setThroughput(state, input->size());
                         },
                         [=] {
                             const auto peer = textdes::bench::makePeer(library);
                             ByteVector output(input->size() + 8);
                             // `run` returns the length written, which leaves the spare bytes at
                             // the buffer's end out of the comparison.
                             return stringOf(output.data(), run(*peer, output));
                         }});
    }
    return {row, mark, ours, peers};
}

} // namespace textdes::bench
