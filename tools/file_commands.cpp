// SPDX-License-Identifier: MIT
#include "commands_p.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace tool {

namespace {

// IN for a file operation: "-" is standard input, which the library reads
// as the descriptor the process holds.
QString inputPath(const Invocation& invocation)
{
    const QString in = path(invocation, 0);
    if (in != standardName)
        return in;
    // No read has failed yet that would have set errno, so the message takes its reason from EBADF
    // directly.
    if (standardInputClosed())
        fail(QStringLiteral("cannot read standard input: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(EBADF))));
#ifdef Q_OS_UNIX
    return QStringLiteral("/dev/stdin");
#else
    // On Windows both callers handle "-" before they come here, except encryptFile with IN alone,
    // hence the words "in place".
    fail(QStringLiteral("cannot write standard input in place: it is no regular file"));
#endif
}

} // namespace

void encryptFile(const Invocation& invocation)
{
    // With one argument there is no OUT at index 1, so each later use of path(invocation, 1)
    // stands behind a test of inPlace.
    const bool inPlace = invocation.arguments.size() == 1;
    if (!inPlace && isStandardOutput(path(invocation, 1))) {
        streamOut(invocation, path(invocation, 0), path(invocation, 1), textdes::encryptStream);
        return;
    }
#ifdef Q_OS_WIN
    if (!inPlace && path(invocation, 0) == standardName) {
        standardInputInto(invocation, path(invocation, 1), textdes::encryptStream);
        return;
    }
#endif
    const QString in = inputPath(invocation);
    const QString out = inPlace ? in : path(invocation, 1);
    // Asked before the operation, while OUT is still the file as it was found; the count is used
    // only after the result is checked. Without replaceLinks it stays 0.
    const qint64 names = invocation.replaceLinks ? otherNames(out) : 0;
    textdes::FileResult result;
    {
        // The block ends the Operation before the result is reported, so result is declared
        // outside it. The condition is the one InterruptsHeld describes: a regular input into a
        // regular or new output.
        Operation running(invocation, QFileInfo(in).isFile() && isRegularOrNew(out), false, false);
        result = inPlace
            ? textdes::encryptFile(invocation.key, in, invocation.options, running.options())
            : textdes::encryptFile(invocation.key, in, out, invocation.options, running.options());
    }
    checked(invocation, result);
    warnOfOtherNames(out, names);
}

void decryptFile(const Invocation& invocation)
{
    // Here a missing OUT means standard output, not in place as in encryptFile, so one argument
    // never overwrites IN.
    const QString out = invocation.arguments.size() > 1 ? path(invocation, 1) : standardName;
    // Into a device the library would hold the whole plaintext, to check it first.
    if (isStandardOutput(out) || isDeviceByItsName(out)) {
        streamOut(invocation, path(invocation, 0), out, textdes::decryptStream);
        return;
    }
#ifdef Q_OS_WIN
    // No test for a missing OUT is needed: that case became standard output and has already
    // returned.
    if (path(invocation, 0) == standardName) {
        standardInputInto(invocation, out, textdes::decryptStream);
        return;
    }
#endif
    const QString in = inputPath(invocation);
    const qint64 names = invocation.replaceLinks ? otherNames(out) : 0;
    textdes::FileResult result;
    {
        Operation running(invocation, QFileInfo(in).isFile() && isRegularOrNew(out), false, false);
        result = textdes::decryptFile(invocation.key, in, out, invocation.options, running.options());
    }
    // The hint is added before checked gets the result, so that it can be part of the message. The
    // file is looked at again only once the text format was refused.
    if (isTextFormatRefused(result.status) && !isTextFile(in))
        result.errorString += bytesNotText + QStringLiteral("give --format raw");
    checked(invocation, result);
    warnOfOtherNames(out, names);
}

} // namespace tool
