// SPDX-License-Identifier: MIT
#include "commands_p.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#endif

#ifdef Q_OS_WIN
#include "windows_files.h"

#include <QSaveFile>

#include <windows.h>

#include <io.h>
#endif

namespace tool {

namespace {

// Why standard input could not be read: its own reason, or for text, not UTF-8.
QString standardInputFailure(const QIODevice& in)
{
    // The pointer is null for a device that is no TextInput; that one, and a TextInput whose bytes
    // were text, is reported by the device's own error.
    const auto* text = dynamic_cast<const TextInput*>(&in);
    if (text != nullptr && !text->isText())
        return QStringLiteral("standard input is not UTF-8 text; encrypt-file carries any bytes");
    return QStringLiteral("cannot read standard input: %1").arg(in.errorString());
}

} // namespace

void openDevice(QFile& device, const QString& name)
{
#ifdef Q_OS_UNIX
    // Without O_CREAT a name that has vanished is an error, and O_APPEND puts the bytes after the
    // contents of a file that has taken the name. Opening a FIFO waits here until something opens
    // it for reading.
    const int descriptor = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (descriptor < 0)
        fail(QStringLiteral("cannot write %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    // The QFile owns the descriptor from here on and closes it. Unbuffered, a write reaches the
    // descriptor at once, so its failure shows at that write and not at a later flush.
    device.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
#else
    QString reason;
    if (!openWindowsDevice(device, name, QIODevice::WriteOnly, reason))
        fail(QStringLiteral("cannot write %1: %2").arg(name, reason));
#endif
}

// Returns only on success; every other way ends in fail().
void finishStream(const Invocation& invocation, textdes::FileResult result, HeldBackOutput& out,
                  const QIODevice* standardIn)
{
    // The held back output is released only after a success, so a failed operation never prints
    // it. A release that fails becomes an output failure and is reported by the branch below.
    if (result && !out.release())
        result = {textdes::Status::OutputNotWritable, out.errorString(), textdes::Side::Output};
    if (result)
        return;
    QString message;
    if (result.side == textdes::Side::Output)
        message = QStringLiteral("cannot write %1: %2").arg(out.name(), out.errorString());
    else if (result.side == textdes::Side::Input && standardIn != nullptr)
        message = standardInputFailure(*standardIn);
    else
        message = messageOf(invocation, result.status, result.errorString);
    // A failure before anything left the buffer needs no such note: with heldBack at 4 << 20, that
    // is 4194304 bytes. An output failure is left without it too.
    if (out.written() && result.side != textdes::Side::Output)
        message += QStringLiteral(" (what was written to %1 is to be discarded)").arg(out.name());
    fail(message);
}

// The input is opened and checked before the output, so that a bad IN is reported without first
// waiting for a FIFO's reader.
void streamOut(const Invocation& invocation, const QString& in, const QString& outName,
               StreamOperation operation)
{
    StandardInput standardInput;
    QFile file(in);
    const bool fromStandardInput = in == standardName;
    if (!fromStandardInput) {
        if (in.isEmpty())
            fail(QStringLiteral("no file name given for the input"));
        if (QFileInfo(in).isDir())
            fail(QStringLiteral("cannot read %1: it is a folder").arg(in));
#ifdef Q_OS_WIN
        QString reason;
        if (isWindowsDevice(in) && !openWindowsDevice(file, in, QIODevice::ReadOnly, reason))
            fail(QStringLiteral("cannot read %1: %2").arg(in, reason));
#endif
        // A Windows device is open already from the step above and must not be opened a second
        // time.
        if (!file.isOpen() && !file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1: %2").arg(in, file.errorString()));
    }
    QFile device;
    const bool toStandardOutput = isStandardOutput(outName);
    if (!toStandardOutput)
        openDevice(device, outName);
    HeldBackOutput out(toStandardOutput ? standardOutputName : outName, heldBack,
                       toStandardOutput ? nullptr : &device);
    textdes::FileResult result;
    {
        // Interrupts are not held, as a stream has no earlier contents to keep. The block ends the
        // Operation, with its display, before finishStream() prints the held back output or a
        // failure.
        Operation running(invocation, false, fromStandardInput && isTerminal(0),
                          toStandardOutput ? isTerminal(1) : isTerminal(device.handle()));
        QIODevice& source = fromStandardInput ? static_cast<QIODevice&>(standardInput) : file;
        WatchedInput watched(source);
        result = operation(invocation.key, watched, out, invocation.options, running.options());
        // The hint is added only when the bytes read were not text. Text that is merely malformed
        // Base64 or hex keeps the library's message, as --format raw would not help there.
        if (isTextFormatRefused(result.status) && !watched.isText())
            result.errorString += bytesNotText + QStringLiteral("give --format raw");
    }
    finishStream(invocation, result, out, fromStandardInput ? &standardInput : nullptr);
}

#ifdef Q_OS_WIN
void standardInputInto(const Invocation& invocation, const QString& out, StreamOperation operation)
{
    // A save file would put a regular file in the device's place, so a device is written as a
    // stream instead.
    if (isDeviceByItsName(out)) {
        streamOut(invocation, standardName, out, operation);
        return;
    }
    if (QFileInfo(out).isDir())
        fail(QStringLiteral("cannot write %1: it is a folder").arg(out));
    // Counted before the save file replaces OUT, both for the refusal here and for the warning
    // after the commit. The refusal adds OUT's own name back: 2 others are told as 3 names.
    const qint64 names = otherNames(out);
    if (names > 0 && !invocation.replaceLinks)
        fail(messageOf(invocation, textdes::Status::MultipleLinks,
                       QStringLiteral("cannot write %1: it has %2 names (hard links), which would go on "
                                      "holding what it holds now")
                           .arg(out, QString::number(names + 1))));
    // QSaveFile writes to a temporary file, and OUT keeps its contents until commit() puts that
    // file in its place.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
    StandardInput in;
    textdes::FileResult result;
    {
        // An interrupt waits for the next piece only where one is sure to come.
        const bool fromFile = GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_DISK;
        Operation running(invocation, fromFile, isTerminal(0), false);
        result = operation(invocation.key, in, file, invocation.options, running.options());
    }
    if (result) {
        // The order matters: flush() hands Qt's buffer to the system, FlushFileBuffers() brings it
        // to the disk, and only then does commit() replace OUT. The handle is taken first because
        // commit() closes the file. The first step to fail skips the rest, so OUT is not replaced
        // by contents that were not synced.
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
        if (!file.flush() || handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle) || !file.commit())
            fail(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
        warnOfOtherNames(out, names);
        return;
    }
    if (result.side == textdes::Side::Output)
        fail(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
    if (result.side == textdes::Side::Input)
        fail(standardInputFailure(in));
    fail(messageOf(invocation, result.status, result.errorString));
}
#endif

} // namespace tool
