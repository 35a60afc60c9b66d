// SPDX-License-Identifier: MIT

#include "identify_commands_p.h"

#include "option_spellings.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

namespace textdes {

namespace {

// Writes a candidate's dialect out as two equivalent sets of arguments, one for textdes and one
// for openssl enc. describe() builds both side by side from the same dialect fields, so a new
// field usually has to be handled in each. Options that match a default are left out.
QString hexOf(const ByteVector& bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())).toHex());
}

template <typename Value>
QString spelled(Value value)
{
    return QString::fromLatin1(spellingOf(value));
}

QString cipherName(int keySize, Mode mode)
{
    return QString::fromLatin1(cipherSpellingOf(keySize, mode));
}

} // namespace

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
        args << QStringLiteral("--md") << spelled(d.digest);
        openssl << QStringLiteral("-md") << spelled(d.digest);
        // With a passphrase, openssl enc expects a salt header in the input unless it is told
        // otherwise.
        if (d.framing != Framing::Salted) {
            args << QStringLiteral("--nosalt");
            openssl << QStringLiteral("-nosalt");
        }
    } else {
        args << QStringLiteral("--key-hex") << hexOf(key);
        openssl << QStringLiteral("-K") << hexOf(key);
        // ECB takes no IV, and check() is handed an empty one for it.
        if (d.mode == Mode::CBC) {
            args << QStringLiteral("--iv-hex") << hexOf(iv);
            openssl << QStringLiteral("-iv") << hexOf(iv);
        }
    }
    if (d.padding != Padding::PKCS5)
        args << QStringLiteral("--padding") << spelled(d.padding);
    if (d.encoding != Encoding::Base64)
        args << QStringLiteral("--format") << spelled(d.encoding);
    if (d.padding == Padding::None)
        openssl << QStringLiteral("-nopad");
    // Without -A, openssl expects Base64 broken into lines; with it, the whole text is one line.
    if (d.encoding == Encoding::Base64)
        openssl << QStringLiteral("-a") << QStringLiteral("-A");
    else if (d.encoding == Encoding::Base64Lines)
        openssl << QStringLiteral("-a");
    // OpenSSL 3 keeps single DES in its legacy provider. Naming one provider stops the default one
    // from loading by itself, so both are named.
    if (d.keySize == 8)
        openssl << QStringLiteral("-provider") << QStringLiteral("legacy") << QStringLiteral("-provider")
                << QStringLiteral("default");
    // openssl enc removes only PKCS padding, does not read URL-safe Base64 and takes no IV from
    // the front of the data. For such dialects opensslCommand is left unset.
    const bool opensslHas = (d.padding == Padding::PKCS5 || d.padding == Padding::None)
        && d.encoding != Encoding::Base64Url && d.framing != Framing::IvPrefix;
    // openssl enc does not read hex, so xxd turns it into bytes first.
    if (opensslHas)
        candidate.opensslCommand = (d.encoding == Encoding::Hex ? QStringLiteral("xxd -r -p | ") : QString())
            + openssl.join(QLatin1Char(' '));
}

} // namespace textdes
