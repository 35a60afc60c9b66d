// SPDX-License-Identifier: MIT
#include "identify_json.h"

#include "failure.h"

#include "api/option_spellings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace tool {
namespace {

// A word of the one table of spellings, which the command line takes too.
template <typename Value>
QJsonValue word(Value value)
{
    return QString::fromLatin1(textdes::spellingOf(value));
}

// Every key is in every candidate, null where it does not apply, so that a
// script reads each without checking for it.
QJsonObject objectOf(const ListedCandidate& listed)
{
    const textdes::Candidate& candidate = listed.candidate;
    const textdes::Dialect& d = candidate.dialect;
    const bool derived = d.keyForm == textdes::KeyForm::Passphrase;
    const bool counted = derived && d.derivation == textdes::Derivation::Pbkdf2;
    QJsonObject object;
    object.insert(QStringLiteral("score"), candidate.score);
    object.insert(QStringLiteral("likely"), candidate.score > textdes::weakScore);
    object.insert(QStringLiteral("cipher"),
                  QString::fromLatin1(textdes::cipherSpellingOf(d.keySize, d.mode)));
    object.insert(QStringLiteral("keySize"), d.keySize);
    object.insert(QStringLiteral("mode"), word(d.mode));
    object.insert(QStringLiteral("padding"), word(d.padding));
    object.insert(QStringLiteral("keyForm"), word(d.keyForm));
    object.insert(QStringLiteral("derivation"), derived ? word(d.derivation) : QJsonValue());
    object.insert(QStringLiteral("digest"), derived ? word(d.digest) : QJsonValue());
    object.insert(QStringLiteral("iterations"), counted ? QJsonValue(d.iterations) : QJsonValue());
    object.insert(QStringLiteral("iv"), word(d.iv));
    object.insert(QStringLiteral("framing"), word(d.framing));
    object.insert(QStringLiteral("encoding"), word(d.encoding));
    // Escaped as the table shows it, so the text is whole characters and
    // one line whatever the plaintext's bytes.
    object.insert(QStringLiteral("preview"), oneLine(candidate.preview));
    object.insert(QStringLiteral("textdes"), listed.textdesCommand);
    object.insert(QStringLiteral("openssl"),
                  listed.opensslCommand.isEmpty() ? QJsonValue() : QJsonValue(listed.opensslCommand));
    return object;
}

} // namespace

QByteArray identifyJson(const QList<ListedCandidate>& listed)
{
    QJsonArray candidates;
    for (const ListedCandidate& candidate : listed)
        candidates.append(objectOf(candidate));
    QJsonObject document;
    document.insert(QStringLiteral("version"), identifyJsonVersion);
    document.insert(QStringLiteral("candidates"), candidates);
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

} // namespace tool
