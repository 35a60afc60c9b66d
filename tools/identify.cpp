// SPDX-License-Identifier: MIT
#include "identify.h"

#include "failure.h"
#include "identify_standin.h"
#include "standard_streams.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tool {
namespace {

// The candidates shown unless --all.
constexpr int shown = 5;

QByteArray ciphertextOf(const CommandLine& line, const QCommandLineParser& parser,
                        const IdentifyOptions& options, const QStringList& arguments)
{
    const std::optional<QString> in = single(parser, options.in);
    if (in && !arguments.isEmpty())
        usageError(QStringLiteral("give the ciphertext once: as CIPHERTEXT or with --in FILE"));
    if (in && *in != QLatin1String("-")) {
        if (!line.isUtf8(*in))
            usageError(QStringLiteral("file names must be UTF-8"));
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
    StandardInput input;
    return input.readAll();
}

QString dialectOf(const textdes::Candidate& candidate)
{
    const textdes::Dialect& d = candidate.dialect;
    QStringList parts{d.encoding};
    if (d.framing != QLatin1String("plain"))
        parts << d.framing;
    parts << QStringLiteral("%1-%2").arg(QLatin1String(d.keySize == 8        ? "DES"
                                                           : d.keySize == 16 ? "3DES2"
                                                                             : "3DES3"),
                                         d.mode)
          << d.padding << d.keyForm;
    return parts.join(QStringLiteral(", "));
}

QString padded(const QString& text, int width)
{
    return text.leftJustified(width);
}

} // namespace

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
    textdes::IdentifyOptions search;
    search.tryPassphraseDerivations = !parser.isSet(options.noDerivations);
    const textdes::IdentifyResult result = textdes::identify(ciphertext, material, search);
    if (result.status != textdes::Status::Ok)
        fail(result.errorString);

    const bool all = parser.isSet(options.all);
    QList<textdes::Candidate> listed;
    for (const textdes::Candidate& candidate : result.candidates)
        if (all || (candidate.score >= textdes::likelyScore && listed.size() < shown))
            listed << candidate;
    if (listed.isEmpty() || listed.front().score < textdes::likelyScore) {
        if (!listed.isEmpty())
            writeStandardOutput(QByteArray("none likely; with well-formed padding:\n"));
        for (const textdes::Candidate& candidate : listed)
            writeStandardOutput(QStringLiteral("%1  %2  %3\n")
                                    .arg(padded(QString::number(candidate.score), 5), dialectOf(candidate),
                                         oneLine(candidate.preview))
                                    .toUtf8());
        fail(QStringLiteral("no dialect decrypts this ciphertext with this key material"));
    }

    QStringList dialects;
    int width = 0;
    for (const textdes::Candidate& candidate : listed) {
        dialects << dialectOf(candidate);
        width = std::max(width, int(dialects.back().size()));
    }
    QString table = QStringLiteral("%1  %2  %3\n")
                        .arg(padded(QStringLiteral("score"), 5), padded(QStringLiteral("dialect"), width),
                             QStringLiteral("preview"));
    for (int i = 0; i < listed.size(); ++i)
        table += QStringLiteral("%1  %2  %3\n")
                     .arg(padded(QString::number(listed[i].score), 5), padded(dialects[i], width),
                          oneLine(listed[i].preview));
    const textdes::Candidate& best = listed.front();
    table += QStringLiteral("\ndecrypt with: %1 %2 decrypt\n")
                 .arg(programName(), best.textdesArguments.join(QLatin1Char(' ')));
    if (!best.opensslCommand.isEmpty())
        table += QStringLiteral("openssl:      %1\n").arg(best.opensslCommand);
    const int equals = int(std::count_if(listed.begin(), listed.end(),
                                         [&](const textdes::Candidate& c) { return c.score == best.score; }));
    writeStandardOutput(table.toUtf8());
    if (equals > 1) {
        warn(QStringLiteral("%1 candidates are equally good; the command is the first's").arg(equals));
        return tie;
    }
    return Success;
}

} // namespace tool
