// SPDX-License-Identifier: MIT
//
// identify's cost: a 1 KiB ciphertext with a text key and IV (every key
// form, IV, mode, framing and padding of every encoding it reads as), and
// with a passphrase, where PBKDF2 dominates: one row per iteration count
// (identify derives once for each of SHA-256, SHA-1 and SHA-512 at each
// count, as deriveKey does), and EVP_BytesToKey alone as the base.
#include <textdes/identify.h>
#include <textdes/textdes.h>

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

namespace {

QByteArray plaintext()
{
    QByteArray text;
    while (text.size() < 1024)
        text += "A line of a legacy database column, in plain ASCII text. ";
    return text.left(1020);
}

void identifyWithKey(benchmark::State& state)
{
    const textdes::Key key
        = textdes::Key::fromText(QStringLiteral("a-twenty-char-key!!!"), QStringLiteral("iv"));
    const textdes::TextResult made = textdes::encryptBytes(key, plaintext());
    textdes::KeyMaterial material;
    material.key = "a-twenty-char-key!!!";
    material.iv = QByteArray("iv");
    const QByteArray ciphertext = made.text.toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(textdes::identify(ciphertext, material));
}
BENCHMARK(identifyWithKey)->Unit(benchmark::kMillisecond);

void identifyWithPassphrase(benchmark::State& state)
{
    textdes::PassphraseOptions options;
    options.iterations = 10000;
    const textdes::Key key = textdes::Key::fromPassphrase("a passphrase", 24, options);
    const textdes::TextResult made = textdes::encryptBytes(key, plaintext());
    textdes::KeyMaterial material;
    material.passphrase = QByteArray("a wrong passphrase");
    textdes::IdentifyOptions search;
    search.tryPassphraseDerivations = state.range(0) >= 0;
    const QByteArray ciphertext = made.text.toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(textdes::identify(ciphertext, material, search));
}
// -1: EVP_BytesToKey alone; 0: also PBKDF2 at 1, 1000 and 10000.
BENCHMARK(identifyWithPassphrase)->Arg(-1)->Arg(0)->Unit(benchmark::kMillisecond);

// One PBKDF2 derivation as identify makes it (32 bytes: the longest key and
// its IV); identify makes three at each count.
void pbkdf2Derivation(benchmark::State& state)
{
    textdes::PassphraseOptions options;
    options.iterations = static_cast<int>(state.range(0));
    options.digest = static_cast<textdes::Digest>(state.range(1));
    options.salt = QByteArray(8, 'S');
    for (auto _ : state)
        benchmark::DoNotOptimize(textdes::deriveKey("a passphrase", 24, options));
}
BENCHMARK(pbkdf2Derivation)
    ->ArgsProduct({{1, 1000, 10000},
                   {static_cast<int>(textdes::Digest::Sha256), static_cast<int>(textdes::Digest::Sha1),
                    static_cast<int>(textdes::Digest::Sha512)}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
