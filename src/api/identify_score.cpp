// SPDX-License-Identifier: MIT

#include "identify_ciphertext_p.h"
#include "identify_score_p.h"
#include "qt/messages_p.h"
#include "qt/utf8_text_p.h"

#include <algorithm>

namespace textdes {

namespace {

// Padding alone scores at most strongPadding, with the tie-breaking
// bonuses at most weakScore. A plaintext's evidence grows with its length,
// as random bytes are printable ASCII about 95 times in 256 each: a short
// text says little, 16 characters or more (one random plaintext in 10^7)
// say all the text can.
constexpr int strongPadding = 30;
constexpr int weakPadding = 10;
constexpr int faintPadding = 5;
constexpr int fullEvidence = 45;
constexpr int structuredText = 5;
// Tie-breakers, together below weakScore - strongPadding: the caller's IV
// over a guessed one (text keys and IVs XOR to small values, which often
// leave a first block of text printable), a two-key key whose halves
// differ, and the IV taken from the first block, which drops a block of
// plaintext, below reading the whole.
constexpr int givenIv = 2;
constexpr int twoKeyHalves = 1;
constexpr int ivPrefixGuess = 1;
static_assert(strongPadding + givenIv + twoKeyHalves <= weakScore, "bonuses keep padding alone weak");

bool isPrintableText(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    const std::optional<QString> text
        = strictTextOfUtf8(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!text)
        return false;
    return std::all_of(text->cbegin(), text->cend(), [](QChar c) {
        return c.isPrint() || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t');
    });
}

// The evidence of a known file start, by its length: random bytes begin
// with gzip's three bytes once in 2^24.
int signatureScore(const QByteArray& bytes)
{
    static const struct {
        const char* bytes;
        int score;
    } signatures[] = {{"\x89PNG\r\n\x1a\n", fullEvidence}, {"PK\x03\x04", 30}, {"\x1f\x8b\x08", 20}};
    for (const auto& signature : signatures)
        if (bytes.startsWith(signature.bytes))
            return signature.score;
    return 0;
}

bool looksStructured(const QByteArray& bytes)
{
    const QByteArray start = bytes.left(64).trimmed();
    return start.startsWith('{') || start.startsWith('[') || start.startsWith('<')
        || start.startsWith("%PDF-");
}

int contentScore(const QByteArray& plaintext)
{
    if (isPrintableText(plaintext))
        return static_cast<int>(std::min<qint64>(fullEvidence, qint64(plaintext.size()) * 5 / 2))
            + (looksStructured(plaintext) ? structuredText : 0);
    return signatureScore(plaintext);
}

} // namespace

std::vector<PaddingReading> paddingReadings(const ByteVector& plain)
{
    std::vector<PaddingReading> readings;
    const std::size_t size = plain.size();
    const std::uint8_t last = plain[size - 1];
    bool counted = false;
    if (last >= 1 && last <= block) {
        const auto tail = plain.end() - last;
        if (std::all_of(tail, plain.end(), [last](std::uint8_t b) { return b == last; })) {
            readings.push_back({Padding::PKCS5, size - last, last >= 2 ? strongPadding : weakPadding});
            counted = true;
        }
        if (last >= 2 && std::all_of(tail, plain.end() - 1, [](std::uint8_t b) { return b == 0; })) {
            readings.push_back({Padding::X923, size - last, strongPadding - 2});
            counted = true;
        }
        if (!counted)
            readings.push_back({Padding::ISO10126, size - last, faintPadding});
    }
    std::size_t zeros = 0;
    while (zeros < block && plain[size - 1 - zeros] == 0)
        ++zeros;
    if (zeros < block && plain[size - 1 - zeros] == 0x80)
        readings.push_back({Padding::Bit, size - 1 - zeros, weakPadding});
    if (zeros > 0 && zeros < block)
        readings.push_back({Padding::Zero, size - zeros, faintPadding});
    readings.push_back({Padding::None, size, 0});
    return readings;
}

std::optional<int> scoreOf(const Dialect& dialect, const PaddingReading& reading, const QByteArray& plaintext,
                           const ByteVector& key)
{
    const int content = contentScore(plaintext);
    // Unpadded and zero-padded readings fit almost any bytes: kept
    // only when the plaintext itself says something.
    if (reading.strength <= faintPadding && content == 0)
        return std::nullopt;
    int score = reading.strength + content;
    if (dialect.framing == Framing::IvPrefix)
        score -= ivPrefixGuess;
    if (dialect.iv == IvSource::Given)
        score += givenIv;
    if (dialect.keySize == 16 && !std::equal(key.begin(), key.begin() + 8, key.begin() + 8))
        score += twoKeyHalves;
    return std::max(score, 0);
}

QString previewOf(const QByteArray& plaintext)
{
    constexpr int length = 40;
    if (isPrintableText(plaintext)) {
        // Enough bytes for a character past the cut, which tells a cut text
        // from a whole one (its bytes outnumber its characters).
        const QString start = QString::fromUtf8(plaintext.left(length * 4 + 4));
        const int cut = std::min(length, int(start.size()));
        QString text = start.left(cut);
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"))
            .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
            .replace(QLatin1Char('\t'), QStringLiteral("\\t"));
        return cut < start.size() ? text + QStringLiteral("...") : text;
    }
    return Messages::tr("(bytes) ") + QString::fromLatin1(plaintext.left(16).toHex(' '));
}

} // namespace textdes
