// SPDX-License-Identifier: MIT
//
// Throughput of the engine, the codec and the class against OpenSSL's
// libcrypto in the same run. Inputs are random and, for the per-call rows,
// varied from call to call so that no branch predictor learns one message.
#include "ratio_table.h"

#include "des/base64/base64.h"
#include "des/cipher/bit_transform.h"
#include "des/cipher/des_cipher.h"
#include "des/cipher/fast_transform.h"
#include "support/openssl_providers.h"
#include <des/des.h>

#include <QByteArray>
#include <QString>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using textdes::ByteVector;
using textdes::bench::Comparison;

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

EVP_CIPHER* fetchCipher(const char* name)
{
    textdes::testing::loadOpenSslProviders();
    return EVP_CIPHER_fetch(nullptr, name, nullptr);
}

// OpenSSL 3 with its legacy provider; ciphers are fetched once, as a program
// that cares for speed does.
class OpenSsl {
public:
    OpenSsl()
        : m_des(fetchCipher("DES-CBC"))
        , m_tripleDes(fetchCipher("DES-EDE3-CBC"))
    {
        if (m_des == nullptr || m_tripleDes == nullptr)
            throw std::runtime_error("OpenSSL's legacy provider is not available");
    }
    ~OpenSsl()
    {
        EVP_CIPHER_free(m_tripleDes);
        EVP_CIPHER_free(m_des);
    }
    OpenSsl(const OpenSsl&) = delete;
    OpenSsl& operator=(const OpenSsl&) = delete;

    // A fresh context and key set-up per call, like textdes's call.
    std::size_t crypt(bool encrypt, bool triple, const std::uint8_t* key, const std::uint8_t* iv,
                      const std::uint8_t* input, std::size_t length, std::uint8_t* output) const
    {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int written = 0;
        int finished = 0;
        const bool ok
            = EVP_CipherInit_ex2(context, triple ? m_tripleDes : m_des, key, iv, encrypt ? 1 : 0, nullptr)
            && EVP_CipherUpdate(context, output, &written, input, static_cast<int>(length))
            && EVP_CipherFinal_ex(context, output + written, &finished);
        EVP_CIPHER_CTX_free(context);
        if (!ok)
            throw std::runtime_error("OpenSSL failed");
        return static_cast<std::size_t>(written + finished);
    }

private:
    EVP_CIPHER* m_des;
    EVP_CIPHER* m_tripleDes;
};

const OpenSsl& openssl()
{
    static const OpenSsl instance;
    return instance;
}

// EVP_DecodeBlock counts the "=" padding as zero bytes; the true length drops them.
std::size_t opensslDecode(const std::uint8_t* text, std::size_t length, std::uint8_t* output)
{
    const int decoded = EVP_DecodeBlock(output, text, static_cast<int>(length));
    std::size_t padding = 0;
    while (padding < 2 && padding < length && text[length - 1 - padding] == '=')
        ++padding;
    return static_cast<std::size_t>(decoded) - padding;
}

const ByteVector key8 = randomBytes(8, 1);
const ByteVector key24 = randomBytes(24, 2);
const ByteVector iv8 = randomBytes(8, 3);
const QString keyText = QStringLiteral("8bytekey");
const QString ivText = QStringLiteral("initvect");

void setThroughput(benchmark::State& state, std::size_t bytesPerIteration)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerIteration));
}

// The engine on 1 MiB: ours builds its key schedules on every call, as
// OpenSSL sets up its context on every call here.
Comparison engineRow(const char* row, bool encrypt, bool triple, double mark)
{
    const ByteVector& key = triple ? key24 : key8;
    auto input = std::make_shared<ByteVector>(randomBytes(mebibyte, triple ? 11 : 12));
    if (!encrypt) {
        ByteVector ciphertext;
        textdes::desCipher(textdes::CipherDirection::Encrypt, textdes::ChainMode::CBC,
                           textdes::PaddingScheme::PKCS5Padding, iv8, *input, ciphertext, key);
        *input = ciphertext;
    }
    const auto direction = encrypt ? textdes::CipherDirection::Encrypt : textdes::CipherDirection::Decrypt;
    return {row, triple ? "EVP des-ede3-cbc" : "EVP des-cbc", mark,
            [=](benchmark::State& state) {
                for (auto _ : state) {
                    ByteVector output;
                    textdes::desCipher(direction, textdes::ChainMode::CBC,
                                       textdes::PaddingScheme::PKCS5Padding, iv8, *input, output, key);
                    benchmark::DoNotOptimize(output.data());
                }
                setThroughput(state, input->size());
            },
            [=](benchmark::State& state) {
                ByteVector output(input->size() + 8);
                for (auto _ : state) {
                    openssl().crypt(encrypt, triple, key.data(), iv8.data(), input->data(), input->size(),
                                    output.data());
                    benchmark::DoNotOptimize(output.data());
                }
                setThroughput(state, input->size());
            }};
}

struct TextSamples {
    std::vector<QString> texts;
    std::vector<QString> ciphertexts;
    std::vector<QByteArray> textBytes;
    std::vector<QByteArray> ciphertextBytes;
    std::size_t textLength;
};

std::shared_ptr<const TextSamples> textSamples(std::size_t count, int length, unsigned seed)
{
    auto samples = std::make_shared<TextSamples>();
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < count; ++i) {
        samples->texts.push_back(randomText(length, random));
        samples->ciphertexts.push_back(
            DES::getInstance()->DESEncrypt(keyText, ivText, false, samples->texts.back()));
        samples->textBytes.push_back(samples->texts.back().toUtf8());
        samples->ciphertextBytes.push_back(samples->ciphertexts.back().toLatin1());
    }
    samples->textLength = static_cast<std::size_t>(length);
    return samples;
}

// The class against OpenSSL doing the same work on bytes: DES-CBC and Base64.
Comparison classRow(const char* row, bool encrypt, std::shared_ptr<const TextSamples> samples, double mark)
{
    // The key and IV bytes that the class makes of its texts.
    const std::uint8_t* k = reinterpret_cast<const std::uint8_t*>("8bytekey");
    const std::uint8_t* v = reinterpret_cast<const std::uint8_t*>("initvect");
    const std::size_t count = samples->texts.size();
    const std::size_t bytes = samples->textLength;
    return {row, encrypt ? "EVP des-cbc + EVP_EncodeBlock" : "EVP_DecodeBlock + EVP des-cbc", mark,
            [=](benchmark::State& state) {
                DES& des = *DES::getInstance();
                std::size_t i = 0;
                for (auto _ : state) {
                    const QString result = encrypt
                        ? des.DESEncrypt(keyText, ivText, false, samples->texts[i])
                        : des.DESDecrypt(keyText, ivText, false, samples->ciphertexts[i]);
                    benchmark::DoNotOptimize(result.constData());
                    i = i + 1 == count ? 0 : i + 1;
                }
                setThroughput(state, bytes);
            },
            [=](benchmark::State& state) {
                ByteVector binary(bytes + 8);
                ByteVector text(2 * bytes + 64);
                std::size_t i = 0;
                for (auto _ : state) {
                    if (encrypt) {
                        const QByteArray& input = samples->textBytes[i];
                        const std::size_t length = openssl().crypt(
                            true, false, k, v, reinterpret_cast<const std::uint8_t*>(input.constData()),
                            static_cast<std::size_t>(input.size()), binary.data());
                        EVP_EncodeBlock(text.data(), binary.data(), static_cast<int>(length));
                    } else {
                        const QByteArray& input = samples->ciphertextBytes[i];
                        const std::size_t length
                            = opensslDecode(reinterpret_cast<const std::uint8_t*>(input.constData()),
                                            static_cast<std::size_t>(input.size()), binary.data());
                        openssl().crypt(false, false, k, v, binary.data(), length, text.data());
                    }
                    benchmark::DoNotOptimize(text.data());
                    i = i + 1 == count ? 0 : i + 1;
                }
                setThroughput(state, bytes);
            }};
}

Comparison codecRow(const char* row, bool encode)
{
    auto bytes = std::make_shared<ByteVector>(randomBytes(mebibyte, 21));
    auto text = std::make_shared<ByteVector>(textdes::base64Encode(*bytes));
    const std::size_t size = encode ? bytes->size() : text->size();
    return {row, encode ? "EVP_EncodeBlock" : "EVP_DecodeBlock", 1.0,
            [=](benchmark::State& state) {
                for (auto _ : state) {
                    std::int32_t decodedSize = 0;
                    const ByteVector result
                        = encode ? textdes::base64Encode(*bytes) : textdes::base64Decode(*text, decodedSize);
                    benchmark::DoNotOptimize(result.data());
                }
                setThroughput(state, size);
            },
            [=](benchmark::State& state) {
                for (auto _ : state) {
                    // A fresh buffer per call, as the codec allocates its result.
                    ByteVector result(encode ? text->size() + 1 : bytes->size() + 3);
                    if (encode)
                        EVP_EncodeBlock(result.data(), bytes->data(), static_cast<int>(bytes->size()));
                    else
                        EVP_DecodeBlock(result.data(), text->data(), static_cast<int>(text->size()));
                    benchmark::DoNotOptimize(result.data());
                }
                setThroughput(state, size);
            }};
}

// The bit-array reference against the fast transform, block by block.
Comparison referenceRow()
{
    auto blocks = std::make_shared<ByteVector>(randomBytes(8 * 1024, 31));
    return {"reference desBlock, single blocks", "the fast transform", 0.0,
            [=](benchmark::State& state) {
                const textdes::bits::KeySchedule schedule = textdes::bits::buildKeySchedule(key8.data());
                std::uint8_t out[8];
                std::size_t offset = 0;
                for (auto _ : state) {
                    textdes::bits::desBlock(blocks->data() + offset, schedule,
                                            textdes::CipherDirection::Encrypt, out);
                    benchmark::DoNotOptimize(out);
                    offset = (offset + 8) % blocks->size();
                }
                setThroughput(state, 8);
            },
            [=](benchmark::State& state) {
                using textdes::FastTransform;
                FastTransform::Schedule schedule{};
                FastTransform::buildSchedule(key8.data(), textdes::CipherDirection::Encrypt, schedule);
                std::uint8_t out[8];
                std::size_t offset = 0;
                for (auto _ : state) {
                    FastTransform::cipherBlocks(&schedule, 1, blocks->data() + offset, out, 1);
                    benchmark::DoNotOptimize(out);
                    offset = (offset + 8) % blocks->size();
                }
                setThroughput(state, 8);
            }};
}

} // namespace

int main(int argc, char** argv)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8")); // Qt 6 always has it
#endif
    const auto longText = textSamples(2, static_cast<int>(mebibyte), 41);
    const auto shortTexts = textSamples(perCallTexts, shortText, 42);

    const std::vector<Comparison> rows = {
        engineRow("DES-CBC encrypt, 1 MiB, engine", true, false, 1.5),
        engineRow("DES-CBC decrypt, 1 MiB, engine", false, false, 3.0),
        engineRow("3DES-CBC encrypt, 1 MiB, engine", true, true, 1.4),
        engineRow("3DES-CBC decrypt, 1 MiB, engine", false, true, 3.0),
        classRow("DESEncrypt, 1 MiB text", true, longText, 1.4),
        classRow("DESDecrypt, 1 MiB ciphertext", false, longText, 2.5),
        classRow("DESEncrypt, 64-byte text, per call", true, shortTexts, 1.3),
        classRow("DESDecrypt, 64-byte text, per call", false, shortTexts, 1.3),
        codecRow("base64Encode, 1 MiB", true),
        codecRow("base64Decode, 1 MiB", false),
        referenceRow(),
    };
    return textdes::bench::runComparisons(argc, argv, rows);
}
