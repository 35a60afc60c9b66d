// SPDX-License-Identifier: MIT
//
// Throughput of the engine, the codec and the class against OpenSSL's
// libcrypto, libgcrypt and Botan in the same run, each row against the
// fastest of them. Inputs are random and, for the per-call rows, varied from
// call to call so that no branch predictor learns one message. Here is the
// table of the rows, which rows.h declares.
#include "peers.h"
#include "ratio_table.h"
#include "rows.h"
#include "samples.h"

#include "core/base64/base64.h"

#include <QtGlobal>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#include <cstdio>
#include <string>

namespace {

// The per-call loops walk these texts in a ring. The number is also above 2, which is what makes
// classRow add ", per call" to a row's name.
constexpr std::size_t perCallTexts = 1024;
// In characters, which are also bytes since the texts are ASCII. It is a whole number of DES
// blocks, so PKCS#5 padding adds a full one: 64 bytes become 72, and 96 characters in Base64.
constexpr int shortText = 64;

} // namespace

int main(int argc, char** argv)
{
    using namespace textdes::bench;
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8")); // Qt 6 always has it
#endif
    printProcessor();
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
                                  pbkdf2Row(textdes::ShaDigest::Sha1, 1.0),
                                  pbkdf2Row(textdes::ShaDigest::Sha256, 1.0),
                                  pbkdf2Row(textdes::ShaDigest::Sha512, 1.0),
                              });
    // Many short messages and fewer long ones under one key, against
    // OpenSSL a message at a time; one chain at a time ours were 1.2 times
    // OpenSSL's speed for encryption, twice for short decryptions.
    for (const int keys : {1, 3}) {
        const double mark = keys == 1 ? 8.0 : 10.0;
        for (const bool encrypt : {true, false}) {
            tables.comparisons.push_back(chainRow(encrypt, keys, 10000, 8, mark));
            tables.comparisons.push_back(
                chainRow(encrypt, keys, 1000, 512, encrypt && keys == 1 ? 6.0 : mark));
        }
    }
    for (const textdes::Base64Path path :
         {textdes::Base64Path::Scalar, textdes::Base64Path::Ssse3, textdes::Base64Path::Avx2}) {
        if (static_cast<int>(path) > static_cast<int>(textdes::base64WidestPath()))
            continue;
        tables.comparisons.push_back(codecRow(true, path, true, 0.0));
        tables.comparisons.push_back(codecRow(false, path, true, 0.0));
    }

    // Many texts a call through the list functions, against OpenSSL a text
    // at a time; the marks are those of a processor with AVX2 and no AVX-512.
    for (const int keys : {1, 3}) {
        for (const bool encrypt : {true, false}) {
            const double shortMark = encrypt ? (keys == 1 ? 8.0 : 9.0) : 8.0;
            const double longMark = encrypt ? (keys == 1 ? 7.0 : 9.0) : 0.0;
            tables.comparisons.push_back(manyTextsRow(encrypt, keys, 10000, 64, shortMark));
            tables.comparisons.push_back(manyTextsRow(encrypt, keys, 1000, 4096, longMark));
        }
    }
    // The same lists against textdes's one-text function a text at a time.
    for (const int keys : {1, 3}) {
        for (const bool encrypt : {true, false}) {
            tables.comparisons.push_back(manyTextsRow(encrypt, keys, 10000, 64, 0.0, true));
            tables.comparisons.push_back(manyTextsRow(encrypt, keys, 1000, 4096, 0.0, true));
        }
    }
    sayMultiBufferPeer();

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
