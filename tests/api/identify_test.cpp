// SPDX-License-Identifier: MIT
//
// identify on a corpus that real peers wrote (openssl enc, Java, PHP, .NET
// on Mono, pycryptodome; tests/data/identify/make_corpus.sh made it): the
// best candidate must give the plaintext in the maker's dialect. Then
// random bytes and wrong keys, which must give nothing above weakScore.
#include <textdes/identify.h>
#include <textdes/textdes.h>

#include "support/named_row.h"
#include "support/qt_printing.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using textdes::Candidate;
using textdes::Dialect;
using textdes::IdentifyOptions;
using textdes::KeyForm;
using textdes::KeyMaterial;
using textdes::Status;

// Ends in a slash because loadCorpus appends file names to it directly. TEXTDES_TEST_DATA_DIR must
// expand to a string literal, or the two pieces would not join at compile time.
const QString corpusDir = QStringLiteral(TEXTDES_TEST_DATA_DIR "/identify/");

// The corpus's notation: encoding/framing/keyform/iv/keysize/mode/padding,
// and for a passphrase /derivation/digest/iterations.
std::string notation(const Dialect& d)
{
    // These tables are indexed by the enumerators' numeric values, so each must list its names in
    // the order its enum declares them. A value added in the middle of an enum would shift the
    // names after it, and one added at the end would read past the array.
    static const char* const encodings[] = {"base64", "base64lines", "base64url", "hex", "raw"};
    static const char* const framings[] = {"plain", "salted", "ivprefix"};
    static const char* const forms[]
        = {"classrule", "phpzerofill", "k1k2k1", "k1k2zero",   "md5twokey", "sha1cut",
           "sha256cut", "hex",         "bytes",  "passphrase", "md5cut"};
    static const char* const ivs[] = {"given", "zero", "key", "firstblock", "derived", "none"};
    static const char* const paddings[] = {"pkcs5", "zero", "bit", "none", "x923", "iso10126"};
    static const char* const digests[] = {"sha256", "md5", "sha1", "sha224", "sha384", "sha512"};
    // The leading std::string makes each + join text; two bare char pointers could not be added. A
    // Base64 text under an 8-byte key with a supplied IV reads
    // base64/plain/classrule/given/8/cbc/pkcs5.
    std::string s = std::string(encodings[static_cast<int>(d.encoding)]) + "/"
        + framings[static_cast<int>(d.framing)] + "/" + forms[static_cast<int>(d.keyForm)] + "/"
        + ivs[static_cast<int>(d.iv)] + "/" + std::to_string(d.keySize) + "/"
        + (d.mode == textdes::Mode::CBC ? "cbc" : "ecb") + "/" + paddings[static_cast<int>(d.padding)];
    // Only a passphrase has a derivation to name, so the other key forms stop at seven fields and
    // a passphrase has ten.
    if (d.keyForm == KeyForm::Passphrase)
        s += std::string("/") + (d.derivation == textdes::Derivation::Pbkdf2 ? "pbkdf2" : "bytestokey") + "/"
            + digests[static_cast<int>(d.digest)] + "/" + std::to_string(d.iterations);
    return s;
}

// One row of corpus.tsv. The name is inherited from NamedRow and becomes the test's name, so it
// must be unique and of characters GoogleTest accepts.
struct CorpusCase : textdes::testing::NamedRow<CorpusCase> {
    QByteArray ciphertext;
    QByteArray plaintext;
    KeyMaterial material;
    QStringList dialects; // the maker's, then any the engine cannot tell from it
};

// Called while the tests are being registered, and again by HasEveryMakersCases. It cannot assert
// at registration, so an unreadable list comes back empty and an ill-formed line is dropped; the
// count in that test shows the loss.
std::vector<CorpusCase> loadCorpus()
{
    std::vector<CorpusCase> cases;
    QFile list(corpusDir + QStringLiteral("corpus.tsv"));
    if (!list.open(QIODevice::ReadOnly))
        return cases;
    // A line is name, ciphertext file, plaintext, key material and dialects, parted by tabs. The
    // newline that ends the list leaves an empty last piece, which has one field and is skipped
    // below.
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 5)
            continue;
        CorpusCase c;
        c.name = fields[0].toStdString();
        QFile file(corpusDir + QString::fromUtf8(fields[1]));
        // A ciphertext that cannot be opened stays empty and the case is kept, so that
        // BestCandidateIsTheMakersDialect fails under the case's own name.
        if (file.open(QIODevice::ReadOnly))
            c.ciphertext = file.readAll();
        // Taken as it stands, with no escapes undone, so a corpus plaintext can hold neither a tab
        // nor a newline.
        c.plaintext = fields[2];
        // Items are name=value, parted by semicolons. Only the first = divides an item, so key=a=b
        // gives the value a=b, but a value cannot contain a semicolon. Unknown names are ignored.
        for (const QByteArray& item : fields[3].split(';')) {
            const int eq = item.indexOf('=');
            const QByteArray name = item.left(eq);
            const QByteArray value = item.mid(eq + 1);
            if (name == "key") {
                c.material.key = value;
            } else if (name == "keyhex") {
                // Hex in the list stands for raw bytes: 16 digits make an 8-byte key. The flag has
                // to be cleared with it, since identify would otherwise be told that these bytes
                // are text.
                c.material.key = QByteArray::fromHex(value);
                c.material.keyIsText = false;
            } else if (name == "iv") {
                c.material.iv = value;
            } else if (name == "ivhex") {
                c.material.iv = QByteArray::fromHex(value);
                c.material.ivIsText = false;
            } else if (name == "pass") {
                c.material.passphrase = value;
            }
        }
        // Alternatives are parted by | and later compared as whole strings, so each must be
        // spelled exactly as notation() writes it.
        c.dialects = QString::fromUtf8(fields[4]).split(QLatin1Char('|'));
        cases.push_back(std::move(c));
    }
    return cases;
}

class Corpus : public testing::TestWithParam<CorpusCase> {};

TEST_P(Corpus, BestCandidateIsTheMakersDialect)
{
    const CorpusCase& c = GetParam();
    ASSERT_FALSE(c.ciphertext.isEmpty());
    const textdes::IdentifyResult result = textdes::identify(c.ciphertext, c.material);
    ASSERT_EQ(result.status, Status::Ok) << result.errorString.toStdString();
    ASSERT_FALSE(result.candidates.isEmpty());
    const Candidate& best = result.candidates.first();
    EXPECT_EQ(best.plaintext, c.plaintext);
    EXPECT_TRUE(c.dialects.contains(QString::fromStdString(notation(best.dialect))))
        << "found as " << notation(best.dialect) << ", made as "
        << c.dialects.join(QStringLiteral(" or ")).toStdString();
    // The same threshold that the IdentifyNegative tests forbid wrong keys to pass: together they
    // hold it between real readings and chance ones.
    EXPECT_GT(best.score, textdes::weakScore);
    // It stands out: the next is a lesser reading, not an equal one.
    if (result.candidates.size() > 1) {
        // Strictly greater, as with equal scores the first place would be decided by something
        // other than the score.
        EXPECT_GT(best.score, result.candidates[1].score) << notation(result.candidates[1].dialect);
    }
    EXPECT_FALSE(best.textdesArguments.isEmpty());
}

// The openssl enc command given, run on the maker's file, gives the
// plaintext: the command is right for OpenSSL, not only for textdes.
TEST_P(Corpus, OpensslCommandDecrypts)
{
    const CorpusCase& c = GetParam();
    if (QStandardPaths::findExecutable(QStringLiteral("sh")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "no sh or openssl";
    const textdes::IdentifyResult result = textdes::identify(c.ciphertext, c.material);
    ASSERT_FALSE(result.candidates.isEmpty());
    const QString command = result.candidates.first().opensslCommand;
    if (command.isEmpty())
        GTEST_SKIP() << "OpenSSL has no " << notation(result.candidates.first().dialect);
    QProcess process;
    QTemporaryFile input;
    // Opening creates the file and gives it its name. Closing flushes the bytes for the child to
    // read and leaves the file in place until input is destroyed at the end of the test.
    ASSERT_TRUE(input.open());
    input.write(c.ciphertext);
    input.close();
    process.setStandardInputFile(input.fileName());
    // The command is one shell line, so it goes to sh as a single argument and its quoting is
    // tested along with its options.
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << command.toStdString() << "\n"
                                     << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.readAllStandardOutput(), c.plaintext) << command.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Peers, Corpus, testing::ValuesIn(loadCorpus()),
                         [](const testing::TestParamInfo<CorpusCase>& info) { return info.param.name; });

TEST(IdentifyCorpus, HasEveryMakersCases)
{
    // Must change with corpus.tsv. A row that loadCorpus drops would otherwise only mean fewer
    // tests, with no failure to show it.
    EXPECT_EQ(loadCorpus().size(), 21u);
}

// The generator is taken by reference so that each call carries its sequence on; a copy would
// return the same bytes every time.
QByteArray randomBytes(int size, std::mt19937& random)
{
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

QByteArray randomKeyText(std::mt19937& random)
{
    // The length is 8 plus 0 to 16, so 8 to 24 characters. Each is one of the 94 from ! to ~,
    // which is printable ASCII without the space.
    QByteArray key(8 + static_cast<int>(random() % 17), '\0');
    for (char& c : key)
        c = static_cast<char>('!' + random() % 94);
    return key;
}

// Looks at the first candidate only, so it relies on identify putting the best one first. No
// candidates count as 0.
int bestScore(const textdes::IdentifyResult& result)
{
    return result.candidates.isEmpty() ? 0 : result.candidates.first().score;
}

// Random ciphertexts of a few blocks, raw and as Base64, each with a random
// key and IV; and real ciphertexts with a wrong key: nothing reads as text.
TEST(IdentifyNegative, RandomBytesAndWrongKeysScoreWeakAtMost)
{
    // With a fixed seed the inputs are the same on every run, and the standard fixes mt19937's
    // output, so a failing ciphertext can be made again.
    std::mt19937 random(20261224);
    constexpr int tries = 1000;
    int above = 0;
    for (int i = 0; i < tries; ++i) {
        KeyMaterial material;
        material.key = randomKeyText(random);
        // Eight random bytes give 16 hex digits, of which 8 are kept: an IV of one block's length
        // that is still readable text.
        material.iv = randomBytes(8, random).toHex().left(8);
        // Two to seven whole blocks, 16 to 56 bytes, so the length alone does not rule the bytes
        // out as DES ciphertext. Odd rounds pass them raw, even ones as Base64.
        const QByteArray bytes = randomBytes(8 * (2 + static_cast<int>(random() % 6)), random);
        const textdes::IdentifyResult r = textdes::identify(i % 2 ? bytes : bytes.toBase64(), material);
        // ADD_FAILURE does not end the test, so every offending ciphertext is shown with its
        // reading before the total is checked.
        if (bestScore(r) > textdes::weakScore) {
            ++above;
            ADD_FAILURE() << notation(r.candidates.first().dialect) << " " << r.candidates.first().score
                          << " " << r.candidates.first().preview.toStdString();
        }
    }
    EXPECT_EQ(above, 0) << "of " << tries << " random ciphertexts";

    above = 0;
    const textdes::Key right = textdes::Key::fromText(QStringLiteral("the right key"), QStringLiteral("iv"));
    for (int i = 0; i < tries; ++i) {
        const textdes::BytesResult made = textdes::encryptToBytes(
            right, QByteArray("a secret of some length, number ") + QByteArray::number(i));
        ASSERT_TRUE(made);
        KeyMaterial material;
        // Can never equal the right key, which contains spaces. The IV below is the right one,
        // leaving the key as the only thing wrong.
        material.key = randomKeyText(random);
        material.iv = QByteArray("iv");
        const textdes::IdentifyResult r = textdes::identify(made.bytes, material);
        if (bestScore(r) > textdes::weakScore) {
            ++above;
            ADD_FAILURE() << notation(r.candidates.first().dialect) << " " << r.candidates.first().score
                          << " " << r.candidates.first().preview.toStdString();
        }
    }
    EXPECT_EQ(above, 0) << "of " << tries << " ciphertexts with a wrong key";
}

// A wrong passphrase over EVP_BytesToKey's three digests (PBKDF2's cost
// left out, as the derivation is the same code at any count).
TEST(IdentifyNegative, WrongPassphraseScoresWeakAtMost)
{
    std::mt19937 random(7);
    textdes::PassphraseOptions md5;
    md5.derivation = textdes::Derivation::BytesToKey;
    md5.digest = textdes::Digest::Md5;
    const textdes::Key right = textdes::Key::fromPassphrase("right", 24, md5);
    IdentifyOptions options;
    options.tryPassphraseDerivations = false;
    int above = 0;
    for (int i = 0; i < 1000; ++i) {
        const textdes::BytesResult made
            = textdes::encryptToBytes(right, "some secret text, " + QByteArray::number(i));
        ASSERT_TRUE(made);
        KeyMaterial material;
        // At least 8 characters long, so never the five of "right".
        material.passphrase = randomKeyText(random);
        if (bestScore(textdes::identify(made.bytes, material, options)) > textdes::weakScore)
            ++above;
    }
    EXPECT_EQ(above, 0);
}

// A passphrase that was used as a key text is found as that key form.
TEST(Identify, PassphraseTakenForAKey)
{
    const textdes::Key key = textdes::Key::fromText(QStringLiteral("a passphrase!!"), QString());
    const textdes::TextResult made = textdes::encryptText(key, QStringLiteral("not derived at all"));
    ASSERT_TRUE(made);
    KeyMaterial material;
    material.passphrase = QByteArray("a passphrase!!");
    IdentifyOptions options;
    options.tryPassphraseDerivations = false;
    const textdes::IdentifyResult result = textdes::identify(made.text.toUtf8(), material, options);
    ASSERT_FALSE(result.candidates.isEmpty());
    EXPECT_EQ(result.candidates.first().plaintext, QByteArray("not derived at all"));
    // The material has no IV, and the expected dialect says zero for it; the size is 8 although
    // the passphrase has 14 characters.
    EXPECT_EQ(notation(result.candidates.first().dialect), "base64/plain/classrule/zero/8/cbc/pkcs5");
}

// The preview is the text's first 40 characters, "..." only where there
// are more: characters, not bytes, count.
TEST(Identify, PreviewCutsCharactersNotBytes)
{
    // U+00E9 takes two bytes in UTF-8, so these 40 characters are 80 bytes, and a cut at 40 bytes
    // would show only 20 of them.
    const QString accents(40, QChar(0xE9));
    // Pairs of plaintext and expected preview. Exactly 40 characters stay whole, while 41 become
    // 40 and the dots. The sentence has 43 and is cut after the m of "many". A newline or tab is
    // shown as a backslash and a letter, which keeps the preview on one line.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Grüße aus Köln"), QStringLiteral("Grüße aus Köln")},
        {accents, accents},
        {accents + QStringLiteral("!"), accents + QStringLiteral("...")},
        {QStringLiteral("forty-one characters, which is one too many"),
         QStringLiteral("forty-one characters, which is one too m...")},
        {QStringLiteral("line one\nline two\tend"), QStringLiteral("line one\\nline two\\tend")},
    };
    const textdes::Key key = textdes::Key::fromText(QStringLiteral("viewkey1"), QStringLiteral("viewiv12"));
    KeyMaterial material;
    material.key = "viewkey1";
    material.iv = QByteArray("viewiv12");
    for (const auto& [plaintext, preview] : cases) {
        const textdes::TextResult made = textdes::encryptText(key, plaintext);
        ASSERT_TRUE(made);
        const textdes::IdentifyResult result = textdes::identify(made.text.toUtf8(), material);
        ASSERT_FALSE(result.candidates.isEmpty()) << plaintext.toStdString();
        EXPECT_EQ(result.candidates.first().preview, preview) << plaintext.toStdString();
    }
}

// The ciphertext decodes to 8 bytes, one whole block, so the refusal concerns the key. First there
// is neither key nor passphrase; then there are five raw bytes, where DES and Triple DES take 8,
// 16 or 24.
TEST(Identify, RefusesMissingAndMisSizedKeys)
{
    KeyMaterial none;
    EXPECT_EQ(textdes::identify("AAAAAAAAAAA=", none).status, Status::KeyLength);
    KeyMaterial five;
    five.key = "12345";
    five.keyIsText = false;
    EXPECT_EQ(textdes::identify("AAAAAAAAAAA=", five).status, Status::KeyLength);
}

// maxCandidates keeps the best of the full list, not the first found.
TEST(Identify, CandidateLimitKeepsTheBest)
{
    const textdes::Key key = textdes::Key::fromText(QStringLiteral("limitkey"), QStringLiteral("ivivivi"));
    const textdes::TextResult made = textdes::encryptText(key, QStringLiteral("limits apply"));
    ASSERT_TRUE(made);
    KeyMaterial material;
    material.key = "limitkey";
    material.iv = QByteArray("ivivivi");
    const textdes::IdentifyResult all = textdes::identify(made.text.toUtf8(), material);
    IdentifyOptions one;
    one.maxCandidates = 1;
    const textdes::IdentifyResult best = textdes::identify(made.text.toUtf8(), material, one);
    ASSERT_EQ(best.candidates.size(), 1);
    // With a single candidate in the full list the limit would have nothing to cut, and the
    // comparison below would prove nothing.
    ASSERT_GT(all.candidates.size(), 1);
    EXPECT_EQ(best.candidates.first().dialect, all.candidates.first().dialect);
    EXPECT_EQ(best.candidates.first().plaintext, QByteArray("limits apply"));
    EXPECT_EQ(notation(best.candidates.first().dialect), "base64/plain/classrule/given/8/cbc/pkcs5");
}

} // namespace
