// SPDX-License-Identifier: MIT

#include <textdes/identify.h>

#include "core/cipher/cipher_stream.h"
#include "core/encoding/text_encoding.h"
#include "core/memory/secure_zero.h"
#include "qt/byte_arrays_p.h"
#include "qt/key_text_p.h"
#include "qt/passphrase_p.h"
#include "qt/utf8_text_p.h"

#include <QCryptographicHash>
#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace textdes {

namespace {

constexpr std::size_t block = 8;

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

struct Decoded {
    Encoding encoding;
    ByteVector bytes;
};

struct KeyChoice {
    KeyForm form;
    ByteVector key; // 8, 16 or 24 bytes
};

struct IvChoice {
    IvSource source;
    ByteVector iv;
};

// The key as the engine uses it, three keys of 8: single DES is K K K,
// two-key K1 K2 K1; and as E(K3, D(K2, E(K1))) is single DES under K3 when
// K1 = K2 and under K1 when K2 = K3 (PHP's zero-filled 8-byte key), those
// are K K K too. Two choices with the same are one dialect.
ByteVector effectiveKey(const ByteVector& key)
{
    ByteVector full(24);
    for (std::size_t i = 0; i < 24; ++i)
        full[i] = key[key.size() == 24 ? i : (key.size() == 16 ? (i < 16 ? i : i - 16) : i % 8)];
    const auto part = [&](std::size_t n) { return full.begin() + static_cast<std::ptrdiff_t>(8 * n); };
    if (std::equal(part(0), part(1), part(1)))
        for (std::size_t n = 0; n < 2; ++n)
            std::copy(part(2), part(3), part(n));
    else if (std::equal(part(1), part(2), part(2)))
        for (std::size_t n = 1; n < 3; ++n)
            std::copy(part(0), part(1), part(n));
    return full;
}

ByteVector cutOrFill(const ByteVector& bytes, std::size_t size)
{
    ByteVector key(size);
    std::copy_n(bytes.begin(), std::min(size, bytes.size()), key.begin());
    return key;
}

ByteVector hashOf(QCryptographicHash::Algorithm algorithm, const QByteArray& text)
{
    const QByteArray hash = QCryptographicHash::hash(text, algorithm);
    return ByteVector(hash.cbegin(), hash.cend());
}

// Copies of a key and its hashes, cleared when they go.
struct Cleared {
    ByteVector bytes;
    ~Cleared() { secureZero(bytes.data(), bytes.size()); }
};
struct ClearedAll {
    std::vector<ByteVector>& all;
    ~ClearedAll()
    {
        for (ByteVector& bytes : all)
            secureZero(bytes.data(), bytes.size());
    }
};

// Every key form that the key given can be in, cheapest and commonest
// first; forms that give the engine the same key are kept once, as the first.
std::vector<KeyChoice> keyChoices(const KeyMaterial& material)
{
    std::vector<KeyChoice> choices;
    std::vector<ByteVector> seen;
    const ClearedAll seenCleared{seen};
    const auto add = [&](KeyForm form, ByteVector key) {
        ByteVector effective = effectiveKey(key);
        if (std::find(seen.begin(), seen.end(), effective) != seen.end())
            return;
        seen.push_back(std::move(effective));
        choices.push_back({form, std::move(key)});
    };
    const Cleared givenCopy{bytesOf(material.key)};
    const ByteVector& given = givenCopy.bytes;
    const std::size_t length = given.size();
    if (!material.keyIsText) {
        if (length == 8 || length == 16 || length == 24)
            add(KeyForm::Bytes, given);
        if (length == 16) {
            ByteVector zero = cutOrFill(given, 24);
            add(KeyForm::K1K2Zero, std::move(zero));
        }
        for (const std::size_t size : {8, 16, 24})
            add(KeyForm::PhpZeroFill, cutOrFill(given, size));
        return choices;
    }
    const KeyBytes classBytes(QString::fromUtf8(material.key));
    ByteVector classKey(classBytes.data(), classBytes.data() + classBytes.size());
    const std::size_t classSize = classKey.size() >= 24 ? 24 : classKey.size() >= 16 ? 16 : 8;
    add(KeyForm::ClassRule, cutOrFill(classKey, classSize));
    secureZero(classKey.data(), classKey.size());
    for (const std::size_t size : {8, 16, 24})
        add(KeyForm::PhpZeroFill, cutOrFill(given, size));
    if (length == 16) {
        ByteVector k1k2k1 = cutOrFill(given, 24);
        std::copy_n(given.begin(), 8, k1k2k1.begin() + 16);
        add(KeyForm::K1K2K1, std::move(k1k2k1));
        add(KeyForm::K1K2Zero, cutOrFill(given, 24));
    }
    {
        ByteVector hex;
        const Base64Decoding decoding = decodeStrict(TextEncoding::Hex, given.data(), given.size(), hex);
        if (decoding.error == Base64Error::None && (hex.size() == 8 || hex.size() == 16 || hex.size() == 24))
            add(KeyForm::Hex, hex);
    }
    add(KeyForm::Md5TwoKey, hashOf(QCryptographicHash::Md5, material.key));
    const Cleared sha1Copy{hashOf(QCryptographicHash::Sha1, material.key)};
    const ByteVector& sha1 = sha1Copy.bytes;
    for (const std::size_t size : {8, 16})
        add(KeyForm::Sha1Cut, cutOrFill(sha1, size));
    const Cleared sha256Copy{hashOf(QCryptographicHash::Sha256, material.key)};
    const ByteVector& sha256 = sha256Copy.bytes;
    for (const std::size_t size : {8, 16, 24})
        add(KeyForm::Sha256Cut, cutOrFill(sha256, size));
    return choices;
}

bool isBase64Text(const QByteArray& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 ? u < 0x7f : (c == '\n' || c == '\r' || c == '\t');
    });
}

// The ciphertext read in every encoding it is well formed in, as whole
// blocks; an encoding that gives the bytes an earlier one gave is left out
// (Base64 without "+" and "/" reads the same as URL-safe).
std::vector<Decoded> decodings(const QByteArray& ciphertext)
{
    std::vector<Decoded> found;
    const auto add = [&](Encoding encoding, ByteVector bytes) {
        if (bytes.empty() || bytes.size() % block != 0)
            return;
        for (const Decoded& earlier : found)
            if (earlier.bytes == bytes)
                return;
        found.push_back({encoding, std::move(bytes)});
    };
    const QByteArray text = ciphertext.trimmed();
    if (!text.isEmpty() && isBase64Text(text)) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(text.constData());
        const auto size = static_cast<std::size_t>(text.size());
        const std::pair<TextEncoding, Encoding> encodings[] = {
            {TextEncoding::Base64, ciphertext.contains('\n') ? Encoding::Base64Lines : Encoding::Base64},
            {TextEncoding::Base64Url, Encoding::Base64Url},
            {TextEncoding::Hex, Encoding::Hex},
        };
        for (const auto& [codec, encoding] : encodings) {
            ByteVector bytes;
            if (decodeStrict(codec, data, size, bytes).error == Base64Error::None)
                add(encoding, std::move(bytes));
        }
    }
    add(Encoding::Raw, bytesOf(ciphertext));
    return found;
}

// Every block on its own, without padding: ECB's plaintext, and CBC's once
// each block is XORed with the one before.
ByteVector decipherBlocks(const ByteVector& key, const std::uint8_t* data, std::size_t size)
{
    ByteVector plain(data, data + size);
    const std::uint8_t noIv[block] = {};
    CipherStream cipher(CipherDirection::Decrypt, {ChainMode::ECB, PaddingScheme::NoPadding},
                        PaddingRule::Checked, key.data(), key.size(), noIv);
    cipher.update(plain.data(), plain.size() / block);
    return plain;
}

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

QString previewOf(const QByteArray& plaintext)
{
    constexpr int length = 40;
    if (isPrintableText(plaintext)) {
        QString text = QString::fromUtf8(plaintext.left(length * 4)).left(length);
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"))
            .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
            .replace(QLatin1Char('\t'), QStringLiteral("\\t"));
        return plaintext.size() > text.size() ? text + QStringLiteral("...") : text;
    }
    return QStringLiteral("(bytes) ") + QString::fromLatin1(plaintext.left(16).toHex(' '));
}

// The paddings a deciphered plaintext is well formed in, each with its
// plaintext and strength. A count of 1 reads the same in PKCS#5, X9.23 and
// ISO 10126, and an X9.23 or PKCS#5 end is an ISO 10126 end too: the
// stronger reading alone is kept. Zero padding that takes nothing off is
// no padding.
struct PaddingReading {
    Padding padding;
    std::size_t length;
    int strength;
};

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

QString hexOf(const ByteVector& bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())).toHex());
}

QString cipherName(int keySize, Mode mode)
{
    const char* base = keySize == 8 ? "des" : keySize == 16 ? "des-ede" : "des-ede3";
    if (mode == Mode::ECB)
        return keySize == 8 ? QStringLiteral("des-ecb") : QString::fromLatin1(base);
    return QString::fromLatin1(base) + QStringLiteral("-cbc");
}

QString paddingName(Padding padding)
{
    switch (padding) {
    case Padding::PKCS5:
        return QStringLiteral("pkcs5");
    case Padding::Zero:
        return QStringLiteral("zero");
    case Padding::Bit:
        return QStringLiteral("bit");
    case Padding::None:
        return QStringLiteral("none");
    case Padding::X923:
        return QStringLiteral("x923");
    case Padding::ISO10126:
        return QStringLiteral("iso10126");
    }
    return {};
}

QString formatName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Base64:
        return QStringLiteral("base64");
    case Encoding::Base64Lines:
        return QStringLiteral("base64-lines");
    case Encoding::Base64Url:
        return QStringLiteral("base64url");
    case Encoding::Hex:
        return QStringLiteral("hex");
    case Encoding::Raw:
        return QStringLiteral("raw");
    }
    return {};
}

QString digestName(Digest digest)
{
    switch (digest) {
    case Digest::Sha256:
        return QStringLiteral("sha256");
    case Digest::Md5:
        return QStringLiteral("md5");
    case Digest::Sha1:
        return QStringLiteral("sha1");
    case Digest::Sha224:
        return QStringLiteral("sha224");
    case Digest::Sha384:
        return QStringLiteral("sha384");
    case Digest::Sha512:
        return QStringLiteral("sha512");
    }
    return {};
}

// The textdes options and the openssl enc command of a candidate; the key
// and IV go as hex, the bytes the dialect turned them into.
void describe(Candidate& candidate, const ByteVector& key, const ByteVector& iv, const KeyMaterial& material)
{
    const Dialect& d = candidate.dialect;
    QStringList& args = candidate.textdesArguments;
    QStringList openssl{QStringLiteral("openssl"), QStringLiteral("enc"), QStringLiteral("-d"),
                        QStringLiteral("-") + cipherName(d.keySize, d.mode)};
    args << QStringLiteral("--cipher") << cipherName(d.keySize, d.mode);
    if (d.keyForm == KeyForm::Passphrase) {
        const QString passphrase = QString::fromUtf8(material.passphrase.value_or(QByteArray()));
        args << QStringLiteral("--pass") << passphrase;
        openssl << QStringLiteral("-pass") << QStringLiteral("pass:") + passphrase;
        if (d.derivation == Derivation::Pbkdf2) {
            args << QStringLiteral("--iter") << QString::number(d.iterations);
            openssl << QStringLiteral("-pbkdf2") << QStringLiteral("-iter") << QString::number(d.iterations);
        }
        args << QStringLiteral("--md") << digestName(d.digest);
        openssl << QStringLiteral("-md") << digestName(d.digest);
        if (d.framing != Framing::Salted) {
            args << QStringLiteral("--nosalt");
            openssl << QStringLiteral("-nosalt");
        }
    } else {
        args << QStringLiteral("--key-hex") << hexOf(key);
        openssl << QStringLiteral("-K") << hexOf(key);
        if (d.mode == Mode::CBC) {
            args << QStringLiteral("--iv-hex") << hexOf(iv);
            openssl << QStringLiteral("-iv") << hexOf(iv);
        }
    }
    if (d.padding != Padding::PKCS5)
        args << QStringLiteral("--padding") << paddingName(d.padding);
    if (d.encoding != Encoding::Base64)
        args << QStringLiteral("--format") << formatName(d.encoding);
    if (d.padding == Padding::None)
        openssl << QStringLiteral("-nopad");
    if (d.encoding == Encoding::Base64)
        openssl << QStringLiteral("-a") << QStringLiteral("-A");
    else if (d.encoding == Encoding::Base64Lines)
        openssl << QStringLiteral("-a");
    if (d.keySize == 8)
        openssl << QStringLiteral("-provider") << QStringLiteral("legacy") << QStringLiteral("-provider")
                << QStringLiteral("default");
    const bool opensslHas = (d.padding == Padding::PKCS5 || d.padding == Padding::None)
        && d.encoding != Encoding::Base64Url && d.framing != Framing::IvPrefix;
    if (opensslHas)
        candidate.opensslCommand = (d.encoding == Encoding::Hex ? QStringLiteral("xxd -r -p | ") : QString())
            + openssl.join(QLatin1Char(' '));
}

class Search {
public:
    Search(const KeyMaterial& material, std::vector<Candidate>& out)
        : m_material(material)
        , m_out(out)
    {
    }

    // Checks every padding of one deciphered plaintext.
    void check(const Dialect& base, const ByteVector& plain, const ByteVector& key, const ByteVector& iv)
    {
        for (const PaddingReading& reading : paddingReadings(plain)) {
            QByteArray plaintext(reinterpret_cast<const char*>(plain.data()),
                                 static_cast<int>(reading.length));
            const int content = contentScore(plaintext);
            // Unpadded and zero-padded readings fit almost any bytes: kept
            // only when the plaintext itself says something.
            if (reading.strength <= faintPadding && content == 0)
                continue;
            Candidate candidate;
            candidate.dialect = base;
            candidate.dialect.padding = reading.padding;
            candidate.score = reading.strength + content;
            if (base.framing == Framing::IvPrefix)
                candidate.score -= ivPrefixGuess;
            if (base.iv == IvSource::Given)
                candidate.score += givenIv;
            if (base.keySize == 16 && !std::equal(key.begin(), key.begin() + 8, key.begin() + 8))
                candidate.score += twoKeyHalves;
            candidate.score = std::max(candidate.score, 0);
            candidate.preview = previewOf(plaintext);
            candidate.plaintext = std::move(plaintext);
            describe(candidate, key, iv, m_material);
            m_out.push_back(std::move(candidate));
        }
    }

    // ECB, and CBC with each IV, of one key over one decoded ciphertext
    // (and over its blocks after the first, read as the IV).
    void keyed(Dialect base, const ByteVector& bytes, const ByteVector& key, const std::vector<IvChoice>& ivs)
    {
        const ByteVector plain = decipherBlocks(key, bytes.data(), bytes.size());
        base.keySize = static_cast<int>(key.size());
        ByteVector chained = plain;
        for (std::size_t i = block; i < chained.size(); ++i)
            chained[i] ^= bytes[i - block];

        Dialect ecb = base;
        ecb.mode = Mode::ECB;
        ecb.iv = IvSource::None;
        ecb.framing = Framing::Plain;

        for (const IvChoice& choice : ivs) {
            Dialect cbc = base;
            cbc.mode = Mode::CBC;
            cbc.iv = choice.source;
            cbc.framing = Framing::Plain;
            ByteVector withIv = chained;
            for (std::size_t i = 0; i < block; ++i)
                withIv[i] ^= choice.iv[i];
            check(cbc, withIv, key, choice.iv);
        }
        check(ecb, plain, key, {});
        if (bytes.size() >= 2 * block) {
            Dialect prefixed = base;
            prefixed.mode = Mode::CBC;
            prefixed.iv = IvSource::FirstBlock;
            prefixed.framing = Framing::IvPrefix;
            const ByteVector rest(chained.begin() + block, chained.end());
            const ByteVector firstBlock(bytes.begin(), bytes.begin() + block);
            check(prefixed, rest, key, firstBlock);
        }
    }

    // One derivation's key and IV for each key size, over a passphrase's
    // ciphertext.
    void derived(Dialect base, const ByteVector& body, const ByteVector& keyAndIv)
    {
        for (const std::size_t size : {8, 16, 24}) {
            const ByteVector key(keyAndIv.begin(), keyAndIv.begin() + static_cast<std::ptrdiff_t>(size));
            const ByteVector iv(keyAndIv.begin() + static_cast<std::ptrdiff_t>(size),
                                keyAndIv.begin() + static_cast<std::ptrdiff_t>(size + block));
            const ByteVector plain = decipherBlocks(key, body.data(), body.size());
            Dialect d = base;
            d.keySize = static_cast<int>(size);
            d.mode = Mode::CBC;
            d.iv = IvSource::Derived;
            ByteVector chained = plain;
            for (std::size_t i = 0; i < chained.size(); ++i)
                chained[i] ^= i < block ? iv[i] : body[i - block];
            check(d, chained, key, iv);
            d.mode = Mode::ECB;
            d.iv = IvSource::None;
            check(d, plain, key, {});
        }
    }

private:
    const KeyMaterial& m_material;
    std::vector<Candidate>& m_out;
};

std::vector<IvChoice> ivChoices(const KeyMaterial& material, const ByteVector& key)
{
    std::vector<IvChoice> choices;
    const auto add = [&](IvSource source, ByteVector iv) {
        for (const IvChoice& earlier : choices)
            if (earlier.iv == iv)
                return;
        choices.push_back({source, std::move(iv)});
    };
    if (material.iv) {
        if (material.ivIsText) {
            const KeyBytes bytes(QString::fromUtf8(*material.iv));
            add(IvSource::Given, ByteVector(bytes.data(), bytes.data() + block));
        } else if (material.iv->size() == static_cast<int>(block)) {
            add(IvSource::Given, bytesOf(*material.iv));
        }
    }
    add(IvSource::Zero, ByteVector(block));
    add(IvSource::Key, ByteVector(key.begin(), key.begin() + block));
    return choices;
}

struct DerivationChoice {
    Derivation derivation;
    Digest digest;
    int iterations;
};

// EVP_BytesToKey first (one hash), then PBKDF2 by rising cost.
std::vector<DerivationChoice> derivationChoices(const IdentifyOptions& options)
{
    std::vector<DerivationChoice> choices;
    for (const Digest digest : {Digest::Sha256, Digest::Md5, Digest::Sha1})
        choices.push_back({Derivation::BytesToKey, digest, 0});
    if (!options.tryPassphraseDerivations)
        return choices;
    QList<int> counts{1, 1000, 10000};
    for (const int count : options.extraIterations)
        if (count >= 1 && !counts.contains(count))
            counts.append(count);
    std::sort(counts.begin(), counts.end());
    for (const int count : counts)
        for (const Digest digest : {Digest::Sha256, Digest::Sha1, Digest::Sha512})
            choices.push_back({Derivation::Pbkdf2, digest, count});
    return choices;
}

} // namespace

IdentifyResult identify(const QByteArray& ciphertext, const KeyMaterial& material,
                        const IdentifyOptions& options)
{
    IdentifyResult result;
    const bool withPassphrase = material.passphrase.has_value();
    if (!withPassphrase && material.key.isEmpty()) {
        result.status = Status::KeyLength;
        result.errorString = QStringLiteral("no key or passphrase to identify the ciphertext with");
        return result;
    }
    if (!withPassphrase && !material.keyIsText && material.key.size() != 8 && material.key.size() != 16
        && material.key.size() != 24) {
        result.status = Status::KeyLength;
        result.errorString = QStringLiteral("a key given as bytes has 8, 16 or 24 of them");
        return result;
    }

    std::vector<Candidate> found;
    Search search(material, found);
    const std::vector<Decoded> decoded = decodings(ciphertext);

    // A passphrase is also tried as a key text, before any derivation: a
    // passphrase taken for a key (or a key for a passphrase) is among the
    // commonest mistakes between peers.
    KeyMaterial keyed = material;
    if (withPassphrase) {
        keyed.key = *material.passphrase;
        keyed.keyIsText = true;
    }
    if (!keyed.key.isEmpty()) {
        std::vector<KeyChoice> keys = keyChoices(keyed);
        for (const Decoded& d : decoded)
            for (const KeyChoice& key : keys) {
                Dialect base;
                base.encoding = d.encoding;
                base.keyForm = key.form;
                search.keyed(base, d.bytes, key.key, ivChoices(keyed, key.key));
            }
        for (KeyChoice& key : keys)
            secureZero(key.key.data(), key.key.size());
    }
    if (withPassphrase) {
        QElapsedTimer timer;
        timer.start();
        ByteVector passphrase = bytesOf(*material.passphrase);
        for (const DerivationChoice& choice : derivationChoices(options)) {
            if (options.budgetMilliseconds > 0 && timer.elapsed() > options.budgetMilliseconds)
                break;
            for (const Decoded& d : decoded) {
                const bool salted = d.bytes.size() >= saltedMagicSize + saltSize + block
                    && std::memcmp(d.bytes.data(), saltedMagic, saltedMagicSize) == 0;
                const auto bodyStart = d.bytes.begin() + (salted ? saltedMagicSize + saltSize : 0);
                const ByteVector salt
                    = salted ? ByteVector(d.bytes.begin() + saltedMagicSize, bodyStart) : ByteVector();
                const ByteVector body(bodyStart, d.bytes.end());
                ByteVector keyAndIv = choice.derivation == Derivation::Pbkdf2
                    ? pbkdf2(digestAlgorithm(choice.digest), passphrase, salt, choice.iterations, 24 + block)
                    : bytesToKey(digestAlgorithm(choice.digest), passphrase, salt, 24 + block);
                Dialect base;
                base.encoding = d.encoding;
                base.framing = salted ? Framing::Salted : Framing::Plain;
                base.keyForm = KeyForm::Passphrase;
                base.derivation = choice.derivation;
                base.digest = choice.digest;
                base.iterations = choice.iterations;
                search.derived(base, body, keyAndIv);
                secureZero(keyAndIv.data(), keyAndIv.size());
            }
        }
        secureZero(passphrase.data(), passphrase.size());
    }

    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    if (options.maxCandidates > 0 && found.size() > static_cast<std::size_t>(options.maxCandidates))
        found.resize(static_cast<std::size_t>(options.maxCandidates));
    for (Candidate& candidate : found)
        result.candidates.append(std::move(candidate));
    return result;
}

} // namespace textdes
