// SPDX-License-Identifier: MIT
//
// Throughput of the engine, the codec and the class against OpenSSL's
// libcrypto, libgcrypt and Botan in the same run, each row against the
// fastest of them. Inputs are random and, for the per-call rows, varied from
// call to call so that no branch predictor learns one message.
#include "peers.h"
#include "ratio_table.h"

#include "core/base64/base64.h"
#include "core/cipher/bit_transform.h"
#include "core/cipher/bitsliced.h"
#include "core/cipher/cbc.h"
#include "core/cipher/engine.h"
#include "core/cipher/fast_transform.h"
#include "core/cipher/padding.h"
#include "core/cipher/triple_des.h"
#include <textdes/des.h>

#include <QByteArray>
#include <QString>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using textdes::ByteVector;
using textdes::bench::AllocationCounter;
using textdes::bench::Comparison;
using textdes::bench::Library;
using textdes::bench::Scaling;
using textdes::bench::Side;
using textdes::bench::ThreadScaling;

constexpr std::size_t mebibyte = 1 << 20;
constexpr std::size_t perCallTexts = 1024;
constexpr int shortText = 64;

ByteVector randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    ByteVector bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

QString randomText(int length, std::mt19937& random)
{
    QString text(length, QLatin1Char(' '));
    for (QChar& c : text)
        c = QLatin1Char(static_cast<char>(0x20 + random() % 95));
    return text;
}

std::string stringOf(const std::uint8_t* bytes, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

std::string stringOf(const ByteVector& bytes)
{
    return stringOf(bytes.data(), bytes.size());
}

const ByteVector iv8 = randomBytes(8, 3);

// The keys by how many DES keys they hold: random bytes for the engine, and
// ASCII texts for the class with the bytes it makes of them.
ByteVector engineKey(int keys)
{
    return randomBytes(8 * static_cast<std::size_t>(keys), static_cast<unsigned>(keys));
}

QString keyText(int keys)
{
    return QStringLiteral("8bytekeyK2-bytesK3-bytes").left(8 * keys);
}

ByteVector keyBytesOf(int keys)
{
    const QByteArray bytes = keyText(keys).toLatin1();
    return ByteVector(bytes.cbegin(), bytes.cend());
}

const QString ivText = QStringLiteral("initvect");
const ByteVector sampleIv = {'i', 'n', 'i', 't', 'v', 'e', 'c', 't'};

const char* cipherName(int keys)
{
    return keys == 1 ? "DES" : keys == 2 ? "two-key 3DES" : "3DES";
}

void setThroughput(benchmark::State& state, std::size_t bytesPerIteration)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerIteration));
}

ByteVector engineCall(bool encrypt, const ByteVector& input, const ByteVector& key)
{
    ByteVector output;
    textdes::desCipher(encrypt ? textdes::CipherDirection::Encrypt : textdes::CipherDirection::Decrypt,
                       textdes::ChainMode::CBC, textdes::PaddingScheme::PKCS5Padding, iv8, input, output,
                       key);
    return output;
}

// Which transform the engine's decryption rows run: the one the engine
// chooses, or each path forced in turn.
enum class Path { Chosen, Table, Sse2, Avx2, Avx512 };

const char* pathName(Path path)
{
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

Lanes lanesOf(Path path)
{
    return path == Path::Avx512 ? Lanes::Avx512 : path == Path::Avx2 ? Lanes::Avx2 : Lanes::Sse2;
}

bool pathRunsHere(Path path)
{
    if (path == Path::Chosen || path == Path::Table)
        return true;
    if constexpr (!textdes::SlicedTransform::available)
        return false;
    const Lanes chosen = textdes::SlicedTransform::lanes();
    const bool runs = textdes::SlicedTransform::useLanes(lanesOf(path));
    textdes::SlicedTransform::useLanes(chosen);
    return runs;
}

// The bitsliced lanes a path forces while it runs, and the engine's own
// choice again after.
class ForcedPath {
public:
    explicit ForcedPath(Path path)
        : m_chosen(textdes::SlicedTransform::lanes())
    {
        if (path != Path::Chosen && path != Path::Table)
            textdes::SlicedTransform::useLanes(lanesOf(path));
    }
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
    ByteVector output(input);
    std::uint8_t chain[8];
    std::copy(iv8.begin(), iv8.end(), chain);
    const std::size_t blocks = output.size() / 8;
    cbcDecrypt(BlockCipher<FastTransform>(CipherDirection::Decrypt, key), chain, output.data(), output.data(),
               blocks);
    removePkcs5Padding(output, static_cast<std::uint32_t>(blocks));
    return output;
}

ByteVector pathCall(Path path, bool encrypt, const ByteVector& input, const ByteVector& key)
{
    if (path == Path::Table && !encrypt)
        return tableDecrypt(input, key);
    const ForcedPath forced(path);
    return engineCall(encrypt, input, key);
}

// The engine on 1 MiB: ours builds its key schedules on every call, as each
// peer sets up its key on every call.
Comparison engineRow(bool encrypt, int keys, double mark, Path path = Path::Chosen)
{
    const ByteVector key = engineKey(keys);
    auto input = std::make_shared<ByteVector>(randomBytes(mebibyte, 10 + static_cast<unsigned>(keys)));
    if (!encrypt)
        *input = engineCall(true, *input, key);
    const std::string row = std::string(keys == 1 ? "DES-CBC " : "3DES-CBC ")
        + (encrypt ? "encrypt" : "decrypt") + ", 1 MiB, engine" + pathName(path);
    Side ours{"textdes",
              [=](benchmark::State& state) {
                  const ForcedPath forced(path);
                  const AllocationCounter counter(state);
                  for (auto _ : state) {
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
        const auto run = [=](textdes::bench::PeerCipher& peer, ByteVector& output) {
            return peer.crypt(encrypt, key, iv8.data(), input->data(), input->size(), output.data());
        };
        peers.push_back({textdes::bench::peerName(library, false),
                         [=](benchmark::State& state) {
                             const auto peer = textdes::bench::makePeer(library);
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
                             return stringOf(output.data(), run(*peer, output));
                         }});
    }
    return {row, mark, ours, peers};
}

struct TextSamples {
    int keys;
    std::vector<QString> texts;
    std::vector<QString> ciphertexts;
    std::vector<QByteArray> textBytes;
    std::vector<QByteArray> ciphertextBytes;
    std::size_t textLength;
};

std::shared_ptr<const TextSamples> textSamples(int keys, std::size_t count, int length, unsigned seed,
                                               bool withBytes = true)
{
    auto samples = std::make_shared<TextSamples>();
    samples->keys = keys;
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < count; ++i) {
        samples->texts.push_back(randomText(length, random));
        samples->ciphertexts.push_back(
            DES::getInstance()->DESEncrypt(keyText(keys), ivText, false, samples->texts.back()));
        if (!withBytes)
            continue;
        samples->textBytes.push_back(samples->texts.back().toUtf8());
        samples->ciphertextBytes.push_back(samples->ciphertexts.back().toLatin1());
    }
    samples->textLength = static_cast<std::size_t>(length);
    return samples;
}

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
    return [=](benchmark::State& state) {
        const AllocationCounter counter(state);
        DES& des = *DES::getInstance();
        const std::size_t count = samples->texts.size();
        std::size_t i = static_cast<std::size_t>(state.thread_index()) % count;
        for (auto _ : state) {
            const QString result = encrypt ? des.DESEncrypt(key, ivText, false, samples->texts[i])
                                           : des.DESDecrypt(key, ivText, false, samples->ciphertexts[i]);
            benchmark::DoNotOptimize(result.constData());
            i = i + 1 == count ? 0 : i + 1;
        }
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
    if (encrypt) {
        const std::size_t length = peer.crypt(true, key, sampleIv.data(), bytes, size, binary.data());
        return peer.encode(binary.data(), length, reinterpret_cast<char*>(text.data()));
    }
    const std::size_t length = peer.decode(input.constData(), size, binary.data());
    return peer.crypt(false, key, sampleIv.data(), binary.data(), length, text.data());
}

// The class against each peer doing the same work on bytes.
Comparison classRow(bool encrypt, std::shared_ptr<const TextSamples> samples, double mark)
{
    const int keys = samples->keys;
    const std::size_t count = samples->texts.size();
    const std::size_t bytes = samples->textLength;
    const std::string row = std::string(encrypt ? "DESEncrypt, " : "DESDecrypt, ") + sizeName(bytes)
        + " text, " + cipherName(keys) + (count > 2 ? ", per call" : "");
    const ByteVector keyBytes = keyBytesOf(keys);
    const QString key = keyText(keys);
    Side ours{"textdes", classLoop(encrypt, samples), [=] {
                  DES& des = *DES::getInstance();
                  const QString result = encrypt
                      ? des.DESEncrypt(key, ivText, false, samples->texts[0])
                      : des.DESDecrypt(key, ivText, false, samples->ciphertexts[0]);
                  const QByteArray resultBytes = encrypt ? result.toLatin1() : result.toUtf8();
                  return resultBytes.toStdString();
              }};
    std::vector<Side> peers;
    for (const Library library : textdes::bench::libraries()) {
        const auto input = [=](std::size_t i) -> const QByteArray& {
            return encrypt ? samples->textBytes[i] : samples->ciphertextBytes[i];
        };
        peers.push_back({textdes::bench::peerName(library, true),
                         [=](benchmark::State& state) {
                             const auto peer = textdes::bench::makePeer(library);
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
                             return stringOf(text.data(),
                                             peerTextCall(*peer, encrypt, keyBytes, input(0), binary, text));
                         }});
    }
    return {row, mark, ours, peers};
}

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
    return "?";
}

// The codec on `path`, or on the widest the processor has when `forced` is
// false; every loop sets its own, as rows run in random order.
Comparison codecRow(bool encode, textdes::Base64Path path, bool forced, double mark)
{
    auto bytes = std::make_shared<ByteVector>(randomBytes(mebibyte, 21));
    auto text = std::make_shared<ByteVector>(textdes::base64Encode(*bytes));
    const std::size_t size = encode ? bytes->size() : text->size();
    const auto ourCall = [=] {
        std::int32_t decodedSize = 0;
        return encode ? textdes::base64Encode(*bytes) : textdes::base64Decode(*text, decodedSize);
    };
    Side ours{"textdes",
              [=](benchmark::State& state) {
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
                  if (!encode)
                      result.resize(std::min(result.size(), bytes->size()));
                  textdes::base64UsePath(textdes::base64WidestPath());
                  return stringOf(result);
              }};
    std::vector<Side> peers;
    for (const Library library : textdes::bench::libraries()) {
        if (library == Library::Gcrypt) // no Base64 of its own
            continue;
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
                             ByteVector result(encode ? text->size() + 1 : bytes->size() + 3);
                             return stringOf(result.data(), peerCall(*peer, result));
                         }});
    }
    std::string row = encode ? "base64Encode, 1 MiB" : "base64Decode, 1 MiB";
    if (forced)
        row += std::string(", ") + pathName(path);
    return {row, mark, ours, peers};
}

// Samples made on first use, so that listing the rows makes none.
using SampleSource = std::function<std::shared_ptr<const TextSamples>()>;

SampleSource lazySamples(int length, unsigned seed)
{
    auto made = std::make_shared<std::shared_ptr<const TextSamples>>();
    return [=] {
        if (!*made)
            *made = textSamples(1, 1, length, seed, false);
        return *made;
    };
}

// DESDecrypt and DESEncrypt of long texts against 1 MiB, per byte.
Scaling sizeRow(bool encrypt, std::shared_ptr<const TextSamples> small, std::size_t largeSize,
                const SampleSource& large, double ceiling)
{
    const std::string row = std::string(encrypt ? "DESEncrypt, " : "DESDecrypt, ") + sizeName(largeSize)
        + " / " + sizeName(small->textLength);
    // A few repetitions of the long calls, which take up to seconds each.
    const int repetitions = largeSize >= 64 * mebibyte ? 10 : 0;
    return {row,
            ceiling,
            {"short", classLoop(encrypt, small), {}},
            {"long", [=](benchmark::State& state) { classLoop(encrypt, large())(state); }, {}, repetitions}};
}

// DESDecrypt on many threads at once, against OpenSSL's Base64 and EVP
// decryption doing the same on each thread with its own context.
ThreadScaling threadRow(std::shared_ptr<const TextSamples> samples, double floor)
{
    const std::size_t count = samples->texts.size();
    const ByteVector keyBytes = keyBytesOf(samples->keys);
    const std::size_t bytes = samples->textLength;
    Side peer{textdes::bench::peerName(Library::OpenSsl, true),
              [=](benchmark::State& state) {
                  const auto openssl = textdes::bench::makePeer(Library::OpenSsl);
                  ByteVector binary(2 * bytes + 64);
                  ByteVector text(2 * bytes + 64);
                  const AllocationCounter counter(state);
                  std::size_t i = static_cast<std::size_t>(state.thread_index()) % count;
                  for (auto _ : state) {
                      peerTextCall(*openssl, false, keyBytes, samples->ciphertextBytes[i], binary, text);
                      benchmark::DoNotOptimize(text.data());
                      i = i + 1 == count ? 0 : i + 1;
                  }
                  setThroughput(state, bytes);
              },
              {}};
    return {"DESDecrypt, " + sizeName(bytes) + " texts",
            floor,
            {{"textdes", classLoop(false, samples), {}, 20}, {peer.name, peer.body, {}, 20}}};
}

// The bit-array reference against the fast transform, block by block.
Comparison referenceRow()
{
    auto blocks = std::make_shared<ByteVector>(randomBytes(8 * 1024, 31));
    const ByteVector key = engineKey(1);
    const auto reference = [=](std::size_t offset, std::uint8_t* out) {
        const textdes::bits::KeySchedule schedule = textdes::bits::buildKeySchedule(key.data());
        textdes::bits::desBlock(blocks->data() + offset, schedule, textdes::CipherDirection::Encrypt, out);
    };
    const auto fast = [=](std::size_t offset, std::uint8_t* out) {
        using textdes::FastTransform;
        FastTransform::Schedule schedule{};
        FastTransform::buildSchedule(key.data(), textdes::CipherDirection::Encrypt, schedule);
        FastTransform::cipherBlocks(&schedule, 1, blocks->data() + offset, out, 1);
    };
    const auto sample = [](auto transform) {
        std::uint8_t out[8];
        transform(0, out);
        return stringOf(out, 8);
    };
    const auto body = [=](auto transform) {
        return [=](benchmark::State& state) {
            std::uint8_t out[8];
            std::size_t offset = 0;
            for (auto _ : state) {
                transform(offset, out);
                benchmark::DoNotOptimize(out);
                offset = (offset + 8) % blocks->size();
            }
            setThroughput(state, 8);
        };
    };
    return {"reference desBlock, single blocks",
            0.0,
            {"textdes", body(reference), [=] { return sample(reference); }},
            {{"the fast transform", body(fast), [=] { return sample(fast); }}}};
}

} // namespace

int main(int argc, char** argv)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8")); // Qt 6 always has it
#endif
    const auto longText = textSamples(1, 2, static_cast<int>(mebibyte), 41);
    const auto longTripleText = textSamples(3, 2, static_cast<int>(mebibyte), 43);
    const auto shortTexts = textSamples(1, perCallTexts, shortText, 42);
    const auto shortTwoKeyTexts = textSamples(2, perCallTexts, shortText, 44);
    const auto shortTripleTexts = textSamples(3, perCallTexts, shortText, 45);

    textdes::bench::Tables tables;
    tables.comparisons = {
        engineRow(true, 1, 1.3),
        engineRow(false, 1, 12.0),
        engineRow(true, 3, 1.2),
        engineRow(false, 3, 9.0),
    };
    // Decryption on each path the processor has, forced in turn.
    for (const Path path : {Path::Table, Path::Sse2, Path::Avx2, Path::Avx512}) {
        if (!pathRunsHere(path))
            continue;
        tables.comparisons.push_back(engineRow(false, 1, 0.0, path));
        tables.comparisons.push_back(engineRow(false, 3, 0.0, path));
    }
    tables.comparisons.insert(tables.comparisons.end(),
                              {
                                  classRow(true, longText, 1.5),
                                  classRow(false, longText, 12.0),
                                  classRow(true, longTripleText, 0.0),
                                  classRow(false, longTripleText, 0.0),
                                  classRow(true, shortTexts, 1.5),
                                  classRow(false, shortTexts, 1.8),
                                  classRow(true, shortTwoKeyTexts, 0.0),
                                  classRow(false, shortTwoKeyTexts, 0.0),
                                  classRow(true, shortTripleTexts, 1.4),
                                  classRow(false, shortTripleTexts, 1.6),
                                  codecRow(true, textdes::base64WidestPath(), false, 4.0),
                                  codecRow(false, textdes::base64WidestPath(), false, 3.0),
                                  referenceRow(),
                              });
    for (const textdes::Base64Path path :
         {textdes::Base64Path::Scalar, textdes::Base64Path::Ssse3, textdes::Base64Path::Avx2}) {
        if (static_cast<int>(path) > static_cast<int>(textdes::base64WidestPath()))
            continue;
        tables.comparisons.push_back(codecRow(true, path, true, 0.0));
        tables.comparisons.push_back(codecRow(false, path, true, 0.0));
    }

    // The long texts without the peers' copies, which only the 1 MiB rows need.
    const SampleSource sixteen = lazySamples(static_cast<int>(16 * mebibyte), 46);
    const SampleSource huge = lazySamples(static_cast<int>(256 * mebibyte), 47);
    tables.scalings = {
        sizeRow(false, longText, 16 * mebibyte, sixteen, 0.0),
        sizeRow(false, longText, 256 * mebibyte, huge, 1.2),
        sizeRow(true, longText, 16 * mebibyte, sixteen, 0.0),
        sizeRow(true, longText, 256 * mebibyte, huge, 0.0),
    };

    const auto threadTexts = textSamples(1, 8, static_cast<int>(mebibyte), 48);
    const auto cachedTexts = textSamples(1, 32, 64 * 1024, 49);
    tables.threads = {threadRow(threadTexts, 0.85), threadRow(cachedTexts, 0.85)};

    // Without a peer the ratios are to the fastest of those left, which may
    // be slower: a table that lacks one says so first.
    const auto& missing = textdes::bench::missingLibraries();
    if (!missing.empty()) {
        std::string names;
        for (const Library library : missing)
            names += (names.empty() ? "" : ", ") + textdes::bench::peerName(library, false);
        std::printf("peers left out, not found when this was built: %s\n", names.c_str());
    }
    return textdes::bench::runComparisons(argc, argv, tables);
}
