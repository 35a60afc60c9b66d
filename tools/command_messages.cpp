// SPDX-License-Identifier: MIT
#include "commands_p.h"

namespace tool {

namespace {

// What a bad decrypt comes of, with a passphrase.
QString passphraseCauses(const Invocation& invocation)
{
    return QStringLiteral("wrong passphrase, --pbkdf2, --iter or --md other than when it was made, or "
                          "damaged ciphertext")
        + invocation.badDecryptNote;
}

} // namespace

// Only the statuses for which the invocation adds something are reworded; any other keeps the
// library's text unchanged. checked(), finishStream() and standardInputInto() pass their failures
// through here, so one status reads alike in each.
QString messageOf(const Invocation& invocation, textdes::Status status, const QString& errorString)
{
    switch (status) {
    case textdes::Status::BadPadding:
        // With a key given directly, no --pbkdf2, --iter or --md took part, so naming them as
        // causes would mislead.
        if (!invocation.fromPassphrase)
            return errorString;
        return QStringLiteral("bad decrypt: ") + passphraseCauses(invocation);
    case textdes::Status::PassphraseFormat:
        return QStringLiteral("this is OpenSSL's passphrase format (Salted__): give the passphrase with "
                              "--pass-file, TEXTDES_PASS or --pass");
    case textdes::Status::NotUtf8:
        // A wrong key's last block ends in a valid padding about once in 256.
        return QStringLiteral("the plaintext is not UTF-8 text: a bad decrypt whose padding looked right by "
                              "chance (%1), or bytes that are no text, which decrypt-file carries")
            .arg(invocation.fromPassphrase ? passphraseCauses(invocation)
                                           : QStringLiteral("wrong key or IV, or damaged ciphertext"));
    // errorString stays in front, since standardInputInto() passes one that carries the path and
    // the count of names.
    case textdes::Status::MultipleLinks:
        return errorString + QStringLiteral("; --replace-links replaces it all the same");
    default:
        return errorString;
    }
}

// names leaves out path itself and must be counted before the replacement, as path is a new file
// afterwards. A file with three links gives 2 here and so the plural sentence; 0 prints nothing.
void warnOfOtherNames(const QString& path, qint64 names)
{
    if (names > 0)
        warn(names == 1
                 ? QStringLiteral("%1 had another name (a hard link), which still holds its old contents")
                       .arg(path)
                 : QStringLiteral("%1 had %2 other names (hard links), which still hold its old contents")
                       .arg(path, QString::number(names)));
}

bool isTextFormatRefused(const textdes::Status status)
{
    return status == textdes::Status::NotBase64 || status == textdes::Status::NotHex;
}

} // namespace tool
