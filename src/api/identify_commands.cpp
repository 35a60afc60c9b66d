// SPDX-License-Identifier: MIT

#include "identify_commands_p.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

namespace textdes {

namespace {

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

} // namespace textdes
