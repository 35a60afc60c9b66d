// SPDX-License-Identifier: MIT
#include "identify.h"

#include "failure.h"
#include "identify_json.h"

#include "standard_streams.h"
#include <textdes/identify.h>

#include "api/option_spellings.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tool {
namespace {

// The candidates shown unless --all.
constexpr int shown = 5;

// Takes the ciphertext from one of three places, tried in order: the file of --in, the argument,
// standard input. A "-" in either of the first two leads to the last.
QByteArray ciphertextOf(const CommandLine& line, const QCommandLineParser& parser,
                        const IdentifyOptions& options, const QStringList& arguments)
{
    const std::optional<QString> in = single(parser, options.in);
    // Refused even where one of the two is "-". From here on, in being set means that arguments is
    // empty.
    if (in && !arguments.isEmpty())
        usageError(QStringLiteral("give the ciphertext once: as CIPHERTEXT or with --in FILE"));
    if (in && *in != QLatin1String("-")) {
        if (!line.isUtf8(*in))
            usageError(QStringLiteral("file names must be UTF-8"));
        if (in->isEmpty())
            fail(QStringLiteral("no file name given for --in"));
        // Tested ahead of open so that a folder gets a message of its own instead of the system's
        // error text.
        if (QFileInfo(*in).isDir())
            fail(QStringLiteral("cannot read %1: it is a folder").arg(*in));
        QFile file(*in);
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1: %2").arg(*in, file.errorString()));
        return file.readAll();
    }
    if (!in && !arguments.isEmpty() && arguments.front() != QLatin1String("-")) {
        if (!line.isUtf8(arguments.front()))
            usageError(QStringLiteral("the ciphertext is not UTF-8; give its bytes with --in FILE"));
        return arguments.front().toUtf8();
    }
    // Reached with "--in -", with "-" as the argument, or with neither given.
    StandardInput input;
    return input.readAll();
}

// The API's words as the table names them.
template <typename Value>
QString label(Value value)
{
    return QString::fromLatin1(textdes::labelOf(value));
}

QString keyFormName(const textdes::Dialect& d)
{
    // Only a passphrase has a derivation and a digest to name; other key forms are told by their
    // label alone.
    if (d.keyForm != textdes::KeyForm::Passphrase)
        return label(d.keyForm);
    // The iteration count is shown for PBKDF2 only; other derivations give just their own label
    // and the digest's.
    return d.derivation == textdes::Derivation::Pbkdf2
        ? QStringLiteral("%1 %2 %3").arg(label(d.derivation), label(d.digest), QString::number(d.iterations))
        : QStringLiteral("%1 %2").arg(label(d.derivation), label(d.digest));
}

QString dialectOf(const textdes::Candidate& candidate)
{
    const textdes::Dialect& d = candidate.dialect;
    QStringList parts{label(d.encoding)};
    // An empty label is left out, here and for the IV below, so that the joined text has no empty
    // place between two commas.
    if (!label(d.framing).isEmpty())
        parts << label(d.framing);
    // keySize is in bytes: 8 gives DES, 16 gives 3DES2, and whatever else comes, such as 24, gives
    // 3DES3.
    const char* cipher = d.keySize == 8 ? "DES" : d.keySize == 16 ? "3DES2" : "3DES3";
    parts << QStringLiteral("%1-%2").arg(QLatin1String(cipher), label(d.mode)) << label(d.padding)
          << keyFormName(d);
    if (!label(d.iv).isEmpty())
        parts << label(d.iv);
    return parts.join(QStringLiteral(", "));
}

// The commands to print, with the passphrase they would carry as PASSPHRASE.
QString textdesCommand(QStringList arguments)
{
    // The list is taken by value, so the caller's arguments keep the passphrase. indexOf gives -1
    // without --pass, and the second test keeps the index inside the list when --pass is its last
    // word.
    const int pass = int(arguments.indexOf(QStringLiteral("--pass")));
    if (pass >= 0 && pass + 1 < arguments.size())
        arguments[pass + 1] = QStringLiteral("PASSPHRASE");
    return arguments.join(QLatin1Char(' '));
}

QString opensslCommand(QString command, const std::optional<QByteArray>& passphrase)
{
    // The search includes "pass:" so that a short passphrase is not replaced elsewhere: "enc"
    // alone would also match the enc in "openssl enc". Without a passphrase the command is
    // returned unchanged.
    if (passphrase)
        command.replace(QStringLiteral("pass:") + QString::fromUtf8(*passphrase),
                        QStringLiteral("pass:PASSPHRASE"));
    return command;
}

QString padded(const QString& text, int width)
{
    // leftJustified adds spaces on the right and cuts nothing: a text longer than width stays
    // whole and pushes the next column over.
    return text.leftJustified(width);
}

// The table of the listed candidates, the best first, and the commands that
// decrypt with the best.
QByteArray tableOf(const QList<ListedCandidate>& listed)
{
    // A first pass builds every dialect's text to find the widest, which the heading needs before
    // any row is written. dialects[i] belongs to listed[i].
    QStringList dialects;
    int width = 0;
    for (const ListedCandidate& listedCandidate : listed) {
        dialects << dialectOf(listedCandidate.candidate);
        width = std::max(width, int(dialects.back().size()));
    }
    QString table = QStringLiteral("%1  %2  %3\n")
                        .arg(padded(QStringLiteral("score"), 5), padded(QStringLiteral("dialect"), width),
                             QStringLiteral("preview"));
    // The three values go into one arg call, which fills the places in a single pass; with chained
    // calls, a "%3" inside a value could be taken for a place to fill.
    for (int i = 0; i < listed.size(); ++i)
        table += QStringLiteral("%1  %2  %3\n")
                     .arg(padded(QString::number(listed[i].candidate.score), 5), padded(dialects[i], width),
                          oneLine(listed[i].candidate.preview));
    // Needs a list that is not empty; identifyCommand calls this only when likely is true, which
    // includes that.
    const ListedCandidate& best = listed.front();
    table += QStringLiteral("\ndecrypt with: %1\n").arg(best.textdesCommand);
    if (!best.opensslCommand.isEmpty())
        table += QStringLiteral("openssl:      %1\n").arg(best.opensslCommand);
    return table.toUtf8();
}

// With --all, what decrypts with well-formed padding when nothing is likely.
QByteArray unlikelyOf(const QList<ListedCandidate>& listed)
{
    // Without --all nothing weak is listed, so the list is empty here and nothing is printed, not
    // even the heading.
    if (listed.isEmpty())
        return {};
    QString text = QStringLiteral("none likely; with well-formed padding:\n");
    for (const ListedCandidate& listedCandidate : listed)
        text += QStringLiteral("%1  %2  %3\n")
                    .arg(padded(QString::number(listedCandidate.candidate.score), 5),
                         dialectOf(listedCandidate.candidate), oneLine(listedCandidate.candidate.preview));
    return text.toUtf8();
}

} // namespace

// Reads the ciphertext and the key material, lets the library search, then filters, prints and
// picks the exit status. The output is written before the status is decided, so a run that ends in
// failure or a tie has already printed its candidates.
int identifyCommand(const QCommandLineParser& parser, const CommandLine& line, const KeyOptions& keys,
                    const IdentifyOptions& options, const QStringList& arguments)
{
    if (arguments.size() > 1)
        usageError(QStringLiteral("identify takes [CIPHERTEXT]"));
    const QByteArray ciphertext = ciphertextOf(line, parser, options, arguments);
    const GivenMaterial given = givenMaterial(parser, line, keys);
    textdes::KeyMaterial material;
    material.key = given.key;
    material.keyIsText = given.keyIsText;
    material.iv = given.iv;
    material.ivIsText = given.ivIsText;
    material.passphrase = given.passphrase;
    // This is the library's IdentifyOptions, not the tool's type of the same name that options
    // has.
    textdes::IdentifyOptions search;
    search.tryPassphraseDerivations = !parser.isSet(options.noPbkdf2);
    // Without --budget the library's default stays. toLongLong clears ok for text such as "1.5" or
    // "abc", while "0" and "-5" convert and fail the test for less than 1.
    if (const std::optional<QString> budget = single(parser, options.budget)) {
        bool ok = false;
        search.budgetMilliseconds = budget->toLongLong(&ok);
        if (!ok || search.budgetMilliseconds < 1)
            usageError(
                QStringLiteral("--budget takes milliseconds, 1 or more, not \"%1\"").arg(oneLine(*budget)));
    }
    const textdes::IdentifyResult result = textdes::identify(ciphertext, material, search);
    // A search that ran but found nothing has status Ok as well; that case is told apart by likely
    // further down.
    if (result.status != textdes::Status::Ok)
        fail(result.errorString);

    const bool all = parser.isSet(options.all);
    QList<ListedCandidate> listed;
    // The library's order, best first, is kept. With eight candidates above weakScore, five are
    // listed; --all lists these eight and the weak ones too, with no limit.
    for (const textdes::Candidate& candidate : result.candidates)
        if (all || (candidate.score > textdes::weakScore && listed.size() < shown))
            listed << ListedCandidate{candidate,
                                      QStringLiteral("%1 %2 decrypt")
                                          .arg(programName(), textdesCommand(candidate.textdesArguments)),
                                      opensslCommand(candidate.opensslCommand, given.passphrase)};
    // Looking at the first is enough because the list is best first. With --all it can be a weak
    // one, so a list that is not empty may still be unlikely.
    const bool likely = !listed.isEmpty() && listed.front().candidate.score > textdes::weakScore;
    // JSON is written whatever was found: with nothing listed, a script still gets a document with
    // an empty candidates array, and the failure below shows in the exit status.
    writeStandardOutput(parser.isSet(options.json) ? identifyJson(listed)
                            : likely               ? tableOf(listed)
                                                   : unlikelyOf(listed));
    if (!likely)
        fail(QStringLiteral("no dialect decrypts this ciphertext with this key material"));
    const int best = listed.front().candidate.score;
    // Counts among the listed only: if seven candidates share the best score, the warning says 5
    // without --all and 7 with it.
    const int equals = int(std::count_if(
        listed.begin(), listed.end(), [&](const ListedCandidate& c) { return c.candidate.score == best; }));
    if (equals > 1) {
        warn(QStringLiteral("%1 candidates are equally good; the command is the first's").arg(equals));
        return tie;
    }
    return Success;
}

} // namespace tool
