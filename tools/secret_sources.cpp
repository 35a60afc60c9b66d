// SPDX-License-Identifier: MIT
#include "secret_sources.h"

#include "console.h"
#include "failure.h"
#include "secret_checks.h"
#include "standard_streams.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tool {

namespace {

constexpr qint64 longestKeyFile = 64 * 1024;

[[noreturn]] void cannotRead(const QString& path, const QString& what, const QString& reason)
{
    fail(QStringLiteral("cannot read the %1 file %2: %3").arg(what, path, reason));
}

// A key, IV or passphrase file opened for reading; an empty name is refused
// first, as Qt would print its own warning for it before failing.
void openSecretFile(QFile& file, const QString& what)
{
    if (file.fileName().isEmpty())
        fail(QStringLiteral("no file name given for the %1 file").arg(what));
    if (!file.open(QIODevice::ReadOnly))
        cannotRead(file.fileName(), what, file.errorString());
}

// A file's first line without its "\n", or all of it when it has no line
// break (then broken is false).
QByteArray firstLine(const QString& path, const QString& what, bool* broken = nullptr)
{
    QFile file(path);
    openSecretFile(file, what);
    const auto cannotRead = [&](const QString& reason) { tool::cannotRead(path, what, reason); };
    QByteArray line;
    while (!line.contains('\n')) {
        const QByteArray piece = file.read(4096);
        if (file.error() != QFileDevice::NoError)
            cannotRead(file.errorString());
        if (piece.isEmpty())
            break;
        line += piece;
        if (line.size() > longestKeyFile)
            cannotRead(QStringLiteral("its first line is longer than %1 bytes").arg(longestKeyFile));
    }
    if (broken != nullptr)
        *broken = line.contains('\n');
    line.truncate(line.indexOf('\n') >= 0 ? line.indexOf('\n') : line.size());
    return line;
}

// A key or IV file's line: a trailing CR and a leading byte-order mark are
// an editor's, no part of it.
QByteArray keyLine(const QString& path, const QString& what)
{
    QByteArray line = firstLine(path, what);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith(byteOrderMark))
        line.remove(0, 3);
    return line;
}

// A hex key or IV file's hex: all of the file but an editor's byte-order
// mark and the white space and line breaks around it. The bytes read are
// cleared here, the text returned by the caller once it is decoded.
QString hexFileText(const QString& path, const QString& what)
{
    QFile file(path);
    openSecretFile(file, what);
    const auto cannotRead = [&](const QString& reason) { tool::cannotRead(path, what, reason); };
    QByteArray bytes(longestKeyFile + 1, '\0');
    int size = 0;
    while (size < bytes.size()) {
        const qint64 got = file.read(bytes.data() + size, bytes.size() - size);
        if (got < 0)
            cannotRead(file.errorString());
        if (got == 0)
            break;
        size += int(got);
    }
    if (size > longestKeyFile)
        cannotRead(QStringLiteral("it is longer than %1 bytes").arg(longestKeyFile));
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    int begin = bytes.startsWith(byteOrderMark) ? 3 : 0;
    while (begin < size && isSpace(bytes.at(begin)))
        ++begin;
    while (size > begin && isSpace(bytes.at(size - 1)))
        --size;
    const QString text = QString::fromLatin1(bytes.constData() + begin, size - begin);
    bytes.fill('\0');
    return text;
}

// A passphrase file's line as `openssl enc -pass file:` reads it (BIO_gets,
// then the string up to its "\n"): a "\r" and a byte-order mark are kept,
// and a zero byte ends it. On Windows openssl reads the file in text mode,
// which drops the "\r" of a "\r\n".
QByteArray passphraseLine(const QString& path)
{
    bool broken = false;
    QByteArray line = firstLine(path, QStringLiteral("passphrase"), &broken);
#ifdef Q_OS_WIN
    if (broken && line.endsWith('\r'))
        line.chop(1);
#endif
    if (line.indexOf('\0') >= 0)
        line.truncate(line.indexOf('\0'));
    return line;
}

// A descriptor's first line as `openssl enc -pass fd:` and `-pass stdin`
// read it, up to its "\n", a zero byte ending it. Read a byte at a time, so
// that what follows stays for the command: a text after the passphrase on
// standard input.
QByteArray descriptorLine(int descriptor, const QString& what)
{
    QByteArray line;
    for (;;) {
        char c = 0;
#ifdef Q_OS_WIN
        const int got = ::_read(descriptor, &c, 1);
#else
        const ssize_t got = ::read(descriptor, &c, 1);
#endif
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(QStringLiteral("cannot read the passphrase from %1: %2")
                     .arg(what, QString::fromLocal8Bit(std::strerror(errno))));
        if (got == 0 || c == '\n')
            break;
        line += c;
        if (line.size() > longestKeyFile)
            fail(QStringLiteral("cannot read the passphrase from %1: its first line is longer than %2 bytes")
                     .arg(what, QString::number(longestKeyFile)));
    }
    if (line.indexOf('\0') >= 0)
        line.truncate(line.indexOf('\0'));
    return line;
}

} // namespace

Secret secretOf(const QCommandLineParser& parser, const CommandLine& line, const SecretOptions& options,
                bool needed)
{
    const QString what = whatOf(options.kind);
    int given = 0;
    for (const QCommandLineOption* option : {&options.text, &options.file, &options.hex, &options.hexFile}) {
        if (parser.values(*option).size() > 1)
            usageError(QStringLiteral("--%1 is given twice").arg(nameOf(*option)));
        given += parser.isSet(*option) ? 1 : 0;
    }
    if (given > 1)
        usageError(QStringLiteral("give the %1 once: with --%2, --%3, --%4 or --%5")
                       .arg(what, nameOf(options.text), nameOf(options.file), nameOf(options.hex),
                            nameOf(options.hexFile)));

    Secret secret;
    const auto fromArgument = [&](const QString& value) {
        if (!line.isUtf8(value))
            notUtf8(options);
        return value;
    };
    const QString variable = QString::fromLatin1(options.variable);
    const QString hexVariable = QString::fromLatin1(options.hexVariable);
    if (parser.isSet(options.text)) {
        secret.text = fromArgument(parser.value(options.text));
    } else if (parser.isSet(options.file)) {
        secret.text = utf8Secret(keyLine(fromArgument(parser.value(options.file)), what), options);
    } else if (parser.isSet(options.hex)) {
        secret.hex = true;
        secret.bytes
            = hexBytes(parser.value(options.hex), QLatin1String("--") + nameOf(options.hex), options);
    } else if (parser.isSet(options.hexFile)) {
        const QString path = fromArgument(parser.value(options.hexFile));
        QString hex = hexFileText(path, what);
        secret.hex = true;
        secret.bytes = hexBytes(hex, QStringLiteral("--%1 %2").arg(nameOf(options.hexFile), path), options);
        hex.fill(QChar(0));
    } else {
        const std::optional<QByteArray> text = environmentVariable(options.variable);
        const std::optional<QByteArray> hex = environmentVariable(options.hexVariable);
        if (text && hex)
            usageError(
                QStringLiteral("%1 and %2 are both set; give the %3 once").arg(variable, hexVariable, what));
        if (text) {
            secret.text = utf8Secret(*text, options);
        } else if (hex) {
            secret.hex = true;
            secret.bytes = hexBytes(QString::fromLatin1(*hex), hexVariable, options);
        } else if (!needed) {
            secret.given = false;
            return secret;
        } else {
            usageError(
                QStringLiteral("no %1: give --%2 PATH, %3, --%4 HEX or --%5 TEXT")
                    .arg(what, nameOf(options.file), variable, nameOf(options.hex), nameOf(options.text)));
        }
    }
    if (!secret.hex && secret.text.isEmpty())
        usageError(QStringLiteral("the %1 is empty").arg(what));
    return secret;
}

QByteArray passphraseOf(const QCommandLineParser& parser, const CommandLine& line,
                        const PassphraseOptions& options)
{
    int given = 0;
    for (const QCommandLineOption* option :
         {&options.text, &options.file, &options.descriptor, &options.standardInput})
        given += parser.isSet(*option) ? std::max(1, static_cast<int>(parser.values(*option).size())) : 0;
    if (given > 1)
        usageError(QStringLiteral("give the passphrase once: with --%1, --%2, --%3, %4 or --%5")
                       .arg(nameOf(options.file), nameOf(options.descriptor), nameOf(options.standardInput),
                            QLatin1String(passphraseVariable), nameOf(options.text)));
    QByteArray passphrase;
    if (parser.isSet(options.text)) {
        const QString value = parser.value(options.text);
        if (!line.isUtf8(value))
            usageError(QStringLiteral("the passphrase is not UTF-8 text; give it with --%1")
                           .arg(nameOf(options.file)));
        passphrase = value.toUtf8();
    } else if (parser.isSet(options.file)) {
        const QString path = parser.value(options.file);
        if (!line.isUtf8(path))
            usageError(QStringLiteral("file names must be UTF-8"));
        passphrase = passphraseLine(path);
    } else if (parser.isSet(options.descriptor)) {
        const QString value = parser.value(options.descriptor);
        bool ok = false;
        const int descriptor = value.toInt(&ok);
        if (!ok || descriptor < 0)
            usageError(QStringLiteral("--%1 takes a descriptor's number, 0 or more, not \"%2\"")
                           .arg(nameOf(options.descriptor), value));
        passphrase = descriptorLine(descriptor, QStringLiteral("descriptor %1").arg(descriptor));
    } else if (parser.isSet(options.standardInput)) {
        if (standardInputClosed())
            fail(QStringLiteral("cannot read the passphrase from standard input: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(EBADF))));
        passphrase = descriptorLine(0, QStringLiteral("standard input"));
    } else {
        passphrase = environmentVariable(passphraseVariable).value_or(QByteArray());
    }
    if (passphrase.isEmpty())
        usageError(QStringLiteral("the passphrase is empty"));
    return passphrase;
}

std::optional<QByteArray> typedPassphrase(bool encrypting)
{
    const std::optional<QByteArray> typed
        = readHiddenLine(encrypting ? QStringLiteral("enter the passphrase to encrypt with: ")
                                    : QStringLiteral("enter the passphrase to decrypt with: "));
    if (!typed)
        return std::nullopt;
    if (typed->isEmpty())
        usageError(QStringLiteral("the passphrase is empty"));
    if (encrypting) {
        const std::optional<QByteArray> again
            = readHiddenLine(QStringLiteral("Verifying - enter the passphrase again: "));
        if (!again || *again != *typed)
            fail(QStringLiteral("the two passphrases typed differ; nothing was encrypted"));
    }
    return typed;
}

} // namespace tool
