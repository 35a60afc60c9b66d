// SPDX-License-Identifier: MIT
#include "identify_standin.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

namespace textdes {
namespace {

// One encoding to try. The name goes into the candidate's dialect, the other two texts into its
// commands; a null openssl means that no openssl command is offered.
struct EncodingTry {
    Encoding encoding;
    const char* name;
    const char* format;  // --format
    const char* openssl; // openssl enc's option, or null
};

// The order counts: consider keeps the first candidate for a plaintext, so where two encodings
// decode to the same bytes, the one listed earlier is reported.
constexpr EncodingTry encodings[] = {
    {Encoding::Base64, "base64", "base64", "-a -A"},
    {Encoding::Base64Url, "base64url", "base64url", nullptr},
    {Encoding::Hex, "hex", "hex", nullptr},
    {Encoding::Raw, "raw", "raw", ""},
};

// The name is also how consider finds the padding again from a candidate's dialect. A null option
// adds nothing to the command line.
struct PaddingTry {
    Padding padding;
    const char* name;
    const char* option; // --padding
};

// PKCS#5 first: its bytes are all checked, where ISO 10126 reads only the count.
constexpr PaddingTry paddings[] = {
    {Padding::PKCS5, "PKCS#5", nullptr},
    {Padding::X923, "X9.23", "x923"},
    {Padding::ISO10126, "ISO 10126", "iso10126"},
    {Padding::Bit, "bit", "bit"},
    {Padding::Zero, "zero", "zero"},
};

// Text is valid UTF-8 of printable characters, tabs and line ends. Bytes that are not UTF-8 are
// replaced in decoding, so converting back gives something else and shows them up. Empty input is
// not text.
bool isText(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    if (text.isEmpty() || text.toUtf8() != bytes)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isPrint() || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
    });
}

// Only the beginning is compared, so a plaintext starting with "{" counts whatever follows.
bool hasSignature(const QByteArray& bytes)
{
    for (const char* signature : {"%PDF-", "PK\x03\x04", "\x1f\x8b", "\x89PNG", "{", "<?xml"})
        if (bytes.startsWith(signature))
            return true;
    return false;
}

// How much the padding's bytes say: PKCS#5 and X9.23 with two or more
// checked bytes are strong, a count of 1 or bytes that go unchecked weak.
int paddingScore(Padding padding, const QByteArray& whole)
{
    // The bytes still carry their padding, so the last one is the count for the paddings that have
    // one. Three bytes of PKCS#5 score 43 and a full block of eight 48; a single byte scores 10,
    // as chance produces it easily.
    const int count = whole.isEmpty() ? 0 : static_cast<unsigned char>(whole.back());
    if ((padding == Padding::PKCS5 || padding == Padding::X923) && count >= 2)
        return 40 + count;
    if (padding == Padding::Zero)
        return 0;
    return 10;
}

// The first characters; bytes that are no text as \xHH.
QString previewOf(const QByteArray& plaintext)
{
    // The limit of 40 is in bytes. In a head that is no text, printable ASCII stays readable and
    // the rest is escaped, so a zero byte shows as \x00.
    const QByteArray head = plaintext.left(40);
    QString text;
    if (isText(head)) {
        text = QString::fromUtf8(head);
    } else {
        for (const char byte : head) {
            const auto value = static_cast<unsigned char>(byte);
            text += value >= 0x20 && value < 0x7f
                ? QString(QLatin1Char(byte))
                : QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
        }
    }
    if (plaintext.size() > 40)
        text += QStringLiteral("...");
    return text;
}

// A key joined with one IV, and how to write both on a command line. The arguments hold the words
// KEY and IV, not the values. The key option and its value must be the first two arguments,
// because identify keeps just those for ECB.
struct KeyForm {
    QString name;
    Key key;
    QStringList arguments;
    QString openssl;
    int keySize;
};

// The length is in characters and is cut down to a key size: 10 characters give 8, 20 give 16, and
// 24 or more give 24.
int keySizeOfText(int length)
{
    return length < 16 ? 8 : length < 24 ? 16 : 24;
}

const char* cipherName(int keySize)
{
    return keySize == 8 ? "des" : keySize == 16 ? "des-ede" : "des-ede3";
}

// Exactly 16, 32 or 48 digits, which are the 8, 16 and 24 bytes of the three key sizes. Latin-1
// turns each byte into one character, so no byte is lost before the match.
bool isHex(const QByteArray& text)
{
    static const QRegularExpression hex(
        QStringLiteral("^([0-9A-Fa-f]{16}|[0-9A-Fa-f]{32}|[0-9A-Fa-f]{48})$"));
    return hex.match(QString::fromLatin1(text)).hasMatch();
}

// The key forms and IVs to try for a key.
QList<KeyForm> keyForms(const KeyMaterial& material)
{
    QList<KeyForm> forms;
    struct Bytes {
        QString name;
        QByteArray key;
        QStringList arguments;
    };
    // Keys used as bytes. A text key adds its hex reading, if it has one, and its MD5 here; its
    // use as plain text is added separately below.
    QList<Bytes> keys;
    if (material.keyIsText) {
        if (isHex(material.key))
            keys.append({QStringLiteral("text read as hex"),
                         QByteArray::fromHex(material.key),
                         {QStringLiteral("--key-hex"), QStringLiteral("KEY")}});
        // An MD5 digest has 16 bytes, so this form is always a two-key one.
        keys.append({QStringLiteral("MD5 of the text"),
                     QCryptographicHash::hash(material.key, QCryptographicHash::Md5),
                     {QStringLiteral("--key-hex"), QStringLiteral("MD5(KEY)")}});
    } else {
        keys.append(
            {QStringLiteral("bytes"), material.key, {QStringLiteral("--key-hex"), QStringLiteral("KEY")}});
    }
    // Adds one form for each IV that suits the key, the given IV before the zeros. With equal
    // plaintexts the form with the user's own IV is therefore the one kept.
    const auto addIvs = [&](const QString& keyName, const QByteArray& keyBytes,
                            const QStringList& keyArguments, bool text) {
        // A text key is measured in UTF-16 units, not bytes: eight accented letters take 16 bytes
        // in UTF-8 but count as 8 and select DES.
        const int size = text ? keySizeOfText(QString::fromUtf8(keyBytes).size()) : keyBytes.size();
        const QString cipher = QString::fromLatin1(cipherName(size));
        struct Iv {
            QString name;
            QByteArray bytes;
            QStringList arguments;
        };
        QList<Iv> ivs;
        if (material.iv)
            ivs.append({QStringLiteral("given"),
                        *material.iv,
                        {material.ivIsText ? QStringLiteral("--iv") : QStringLiteral("--iv-hex"),
                         QStringLiteral("IV")}});
        ivs.append({QStringLiteral("zeros"),
                    QByteArray(8, '\0'),
                    {QStringLiteral("--iv-hex"), QStringLiteral("0000000000000000")}});
        for (const Iv& iv : ivs) {
            // A text key takes its IV as text as well, so the zero IV becomes eight null
            // characters instead of eight zero bytes.
            Key key = text
                ? Key::fromText(QString::fromUtf8(keyBytes),
                                iv.bytes == QByteArray(8, '\0') && iv.name != QLatin1String("given")
                                    ? QString(8, QChar(0))
                                    : QString::fromUtf8(iv.bytes))
                : Key::fromBytes(keyBytes, iv.bytes);
            // A given IV is paired only with a key of its own kind, text with text and bytes with
            // bytes. The zero IV goes with both.
            if (!text && material.ivIsText && iv.name == QLatin1String("given"))
                continue;
            if (text && !material.ivIsText && iv.name == QLatin1String("given"))
                continue;
            QStringList arguments = keyArguments + iv.arguments;
            // A text key gets no openssl command, since the -K option takes the key in hex.
            const QString openssl = text
                ? QString()
                : QStringLiteral("-%1-cbc -K KEY -iv %2")
                      .arg(cipher,
                           iv.name == QLatin1String("given") ? QStringLiteral("IV")
                                                             : QStringLiteral("0000000000000000"));
            // The ", IV " in the name is a separator that identify relies on to cut the IV off for
            // ECB.
            forms.append({keyName + QStringLiteral(", IV ") + iv.name, key, arguments, openssl, size});
        }
    };
    if (material.keyIsText)
        addIvs(QStringLiteral("text"), material.key, {QStringLiteral("--key"), QStringLiteral("KEY")}, true);
    // Keys of other lengths are dropped without an error; if nothing else is left, the list is
    // empty and no candidate comes of the key.
    for (const Bytes& bytes : keys)
        if (bytes.key.size() == 8 || bytes.key.size() == 16 || bytes.key.size() == 24)
            addIvs(bytes.name, bytes.key, bytes.arguments, false);
    return forms;
}

struct Derivation_ {
    PassphraseOptions options;
    const char* name;
    const char* arguments; // textdes's, which openssl enc takes as they are with one dash
};

QList<Derivation_> derivations()
{
    // Leaves the derivation at its default in PassphraseOptions, which the names and arguments
    // below take to be PBKDF2.
    const auto pbkdf2 = [](Digest digest, int iterations) {
        PassphraseOptions options;
        options.digest = digest;
        options.iterations = iterations;
        return options;
    };
    const auto bytesToKey = [](Digest digest) {
        PassphraseOptions options;
        options.derivation = Derivation::BytesToKey;
        options.digest = digest;
        return options;
    };
    // EVP_BytesToKey first: one hash each, where PBKDF2 costs thousands.
    return {
        {bytesToKey(Digest::Md5), "EVP_BytesToKey MD5", "--md md5"},
        {bytesToKey(Digest::Sha256), "EVP_BytesToKey SHA-256", "--md sha256"},
        {bytesToKey(Digest::Sha1), "EVP_BytesToKey SHA-1", "--md sha1"},
        {pbkdf2(Digest::Sha256, 10000), "PBKDF2 SHA-256 10000", "--pbkdf2"},
        {pbkdf2(Digest::Md5, 10000), "PBKDF2 MD5 10000", "--pbkdf2 --md md5"},
        {pbkdf2(Digest::Sha1, 10000), "PBKDF2 SHA-1 10000", "--pbkdf2 --md sha1"},
        {pbkdf2(Digest::Sha512, 10000), "PBKDF2 SHA-512 10000", "--pbkdf2 --md sha512"},
        {pbkdf2(Digest::Sha256, 1000), "PBKDF2 SHA-256 1000", "--pbkdf2 --iter 1000"},
        {pbkdf2(Digest::Sha1, 1000), "PBKDF2 SHA-1 1000", "--pbkdf2 --md sha1 --iter 1000"},
        {pbkdf2(Digest::Sha1, 1), "PBKDF2 SHA-1 1", "--pbkdf2 --md sha1 --iter 1"},
    };
}

// Scores a candidate and adds it to the list unless its plaintext is already there. Both the
// candidate and the options are copies, so the changes made here do not reach the caller's loop.
void consider(QList<Candidate>& found, Candidate candidate, const Key& key, const QByteArray& ciphertext,
              Options options)
{
    // Decrypts once more with the padding left on: the candidate's plaintext has lost it, and
    // paddingScore needs to see those bytes.
    options.padding = Padding::None;
    const BytesResult whole = decryptFromBytes(key, ciphertext, options);
    const bool text = isText(candidate.plaintext);
    candidate.score = 0;
    // Matches by name, so the padding in a candidate's dialect must be spelled as in the paddings
    // table; an unknown name would leave the score at 0.
    for (const PaddingTry& padding : paddings)
        if (candidate.dialect.padding == QLatin1String(padding.name))
            candidate.score = paddingScore(padding.padding, whole.bytes);
    // Readable content counts on top of the padding: text under three bytes of PKCS#5 scores
    // likelyScore + 43.
    if (text || hasSignature(candidate.plaintext))
        candidate.score += likelyScore;
    // The first candidate with a plaintext stays, whatever the scores, so the order of the tries
    // decides which dialect and command are reported.
    for (const Candidate& other : found)
        if (other.plaintext == candidate.plaintext)
            return;
    found.append(candidate);
}

} // namespace

// Tries each encoding with either the passphrase derivations or the key forms, never both.
// Whatever decrypts goes through consider, which scores it and drops repeats; the list is sorted
// only at the end, so until then its order is that of the tries.
IdentifyResult identify(const QByteArray& ciphertext, const KeyMaterial& material,
                        const IdentifyOptions& options)
{
    IdentifyResult result;
    QList<Candidate> found;
    for (const EncodingTry& encoding : encodings) {
        Options base;
        base.encoding = encoding.encoding;
        // A passphrase takes precedence: with one set, the key and IV in the material are not
        // looked at.
        if (material.passphrase) {
            if (!options.tryPassphraseDerivations)
                continue;
            for (const Derivation_& derivation : derivations()) {
                for (const int size : {8, 16, 24}) {
                    const Key key = Key::fromPassphrase(*material.passphrase, size, derivation.options);
                    const BytesResult plain = decryptFromBytes(key, ciphertext, base);
                    // These come from the ciphertext and not from the key, so the remaining key
                    // sizes would fail in the same way.
                    if (plain.status == Status::NotBase64 || plain.status == Status::NotHex
                        || plain.status == Status::NotSalted)
                        break;
                    // Any other failure, such as padding that does not fit, speaks against this
                    // key only; the next size may still decrypt.
                    if (!plain)
                        continue;
                    Candidate candidate;
                    candidate.dialect = {QString::fromLatin1(encoding.name),
                                         QStringLiteral("Salted__"),
                                         QString::fromLatin1(derivation.name),
                                         QStringLiteral("derived"),
                                         QStringLiteral("CBC"),
                                         QStringLiteral("PKCS#5"),
                                         QString(),
                                         size};
                    candidate.plaintext = plain.bytes;
                    candidate.preview = previewOf(plain.bytes);
                    // Complete apart from the passphrase, which is not among the arguments.
                    candidate.textdesArguments
                        = QStringList{QStringLiteral("--cipher"),
                                      QString::fromLatin1(cipherName(size)) + QStringLiteral("-cbc")}
                        + QString::fromLatin1(derivation.arguments).split(QLatin1Char(' '))
                        + QStringList{QStringLiteral("--format"), QString::fromLatin1(encoding.format)};
                    // The options lose one dash, so "--pbkdf2 --md md5" becomes "-pbkdf2 -md md5",
                    // and simplified closes the gap an empty encoding option leaves. MD5 with an
                    // 8-byte key in base64 gives "openssl enc -d -des-cbc -md md5 -a -A -pass
                    // pass:PASSPHRASE".
                    if (encoding.openssl != nullptr)
                        candidate.opensslCommand
                            = QStringLiteral("openssl enc -d -%1-cbc %2 %3 -pass pass:PASSPHRASE")
                                  .arg(QString::fromLatin1(cipherName(size)),
                                       QString::fromLatin1(derivation.arguments)
                                           .replace(QStringLiteral("--"), QStringLiteral("-")),
                                       QString::fromLatin1(encoding.openssl))
                                  .simplified();
                    consider(found, candidate, key, ciphertext, base);
                }
            }
            // The rest of the loop body is for keys alone.
            continue;
        }
        // Carries a failure out of the three loops below: each one checks it and stops, and the
        // next encoding is tried.
        bool decodes = true;
        for (const KeyForm& form : keyForms(material)) {
            for (const Mode mode : {Mode::CBC, Mode::ECB}) {
                for (const PaddingTry& padding : paddings) {
                    Options tried = base;
                    tried.mode = mode;
                    tried.padding = padding.padding;
                    const BytesResult plain = decryptFromBytes(form.key, ciphertext, tried);
                    // No other key, mode or padding could mend these, as they concern the
                    // ciphertext's encoding, length or format.
                    if (plain.status == Status::NotBase64 || plain.status == Status::NotHex
                        || plain.status == Status::NotWholeBlocks || plain.status == Status::PassphraseFormat
                        || plain.status == Status::EmptyCiphertext) {
                        decodes = false;
                        break;
                    }
                    // A failure here rules out this padding only, and the next in the table is
                    // tried.
                    if (!plain)
                        continue;
                    // Zero padding has no count that could be wrong, so the plaintext itself must
                    // look like something before it is accepted.
                    if (padding.padding == Padding::Zero && !isText(plain.bytes)
                        && !hasSignature(plain.bytes))
                        break;
                    Candidate candidate;
                    const bool ecb = mode == Mode::ECB;
                    // ECB reads no IV: the key alone names its form.
                    const QString keyForm = ecb ? form.name.section(QStringLiteral(", IV"), 0, 0) : form.name;
                    candidate.dialect = {QString::fromLatin1(encoding.name),
                                         QStringLiteral("plain"),
                                         keyForm,
                                         QString(),
                                         ecb ? QStringLiteral("ECB") : QStringLiteral("CBC"),
                                         QString::fromLatin1(padding.name),
                                         QString(),
                                         form.keySize};
                    candidate.plaintext = plain.bytes;
                    candidate.preview = previewOf(plain.bytes);
                    QStringList arguments = form.arguments;
                    // Keeps the key option and its value and replaces the IV's two arguments with
                    // the mode.
                    if (ecb)
                        arguments = arguments.mid(0, 2)
                            + QStringList{QStringLiteral("--mode"), QStringLiteral("ecb")};
                    if (padding.option != nullptr)
                        arguments << QStringLiteral("--padding") << QString::fromLatin1(padding.option);
                    arguments << QStringLiteral("--format") << QString::fromLatin1(encoding.format);
                    candidate.textdesArguments = arguments;
                    // Limited to paddings openssl enc can handle, PKCS#5 by default or none at
                    // all; for the others the command stays empty.
                    if (!form.openssl.isEmpty() && encoding.openssl != nullptr
                        && (padding.padding == Padding::PKCS5 || padding.padding == Padding::None)) {
                        QString openssl = form.openssl;
                        // Keeps the first three words, which drops the IV: "-des-ede3-cbc -K KEY
                        // -iv IV" becomes "-des-ede3-ecb -K KEY".
                        if (ecb)
                            openssl = openssl.section(QLatin1Char(' '), 0, 2)
                                          .replace(QStringLiteral("-cbc"), QStringLiteral("-ecb"));
                        candidate.opensslCommand = QStringLiteral("openssl enc -d %1 %2")
                                                       .arg(openssl, QString::fromLatin1(encoding.openssl))
                                                       .trimmed();
                    }
                    consider(found, candidate, form.key, ciphertext, tried);
                    break; // the first padding that decrypts says most
                }
                if (!decodes)
                    break;
            }
            if (!decodes)
                break;
        }
    }
    // Best first, which identifyCommand depends on. The sort is stable, so equal scores keep the
    // order in which they were tried.
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    // Cut after the sort, so the lowest scores are the ones to go. A limit of 0 or less keeps them
    // all.
    if (options.maxCandidates > 0 && found.size() > options.maxCandidates)
        found = found.mid(0, options.maxCandidates);
    result.candidates = found;
    return result;
}

} // namespace textdes
