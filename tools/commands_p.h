// SPDX-License-Identifier: MIT
//
// What the commands share: the tool's words for the library's statuses,
// what a path names, the operation they run under and the stream plumbing.
#pragma once

#include "commands.h"
#include "failure.h"
#include "interrupts.h"
#include "progress.h"
#include "standard_streams.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

namespace tool {

// What standard output holds back before it writes: a plaintext this small
// is printed only once it is known good.
constexpr qint64 heldBack = 4 << 20;

inline const QString standardName = QStringLiteral("-");
inline const QString standardOutputName = QStringLiteral("standard output");

// command_messages.cpp: the library's message, where the tool can say more.
QString messageOf(const Invocation& invocation, textdes::Status status, const QString& errorString);

template <typename Result>
Result checked(const Invocation& invocation, Result result)
{
    if (!result)
        fail(messageOf(invocation, result.status, result.errorString));
    return result;
}

// Says what a replaced file's other names still hold.
void warnOfOtherNames(const QString& path, qint64 names);

// Whether a text form (Base64, hex) refused the ciphertext, as it refuses
// one of bytes; the words after it then say which way takes bytes.
bool isTextFormatRefused(textdes::Status status);

inline const QString bytesNotText
    = QStringLiteral("; this is bytes, not text (as openssl enc writes without -a): ");

// command_paths.cpp: a file name as given; bytes that are not UTF-8 would
// not name the same file.
QString path(const Invocation& invocation, int index);

// "-", as every Unix tool reads it, or no argument: standard input.
bool fromStandardInput(const Invocation& invocation);

bool isStandardOutput(const QString& out);

// A device or a FIFO named as itself: not a link such as /dev/stderr or
// /dev/fd/N, which may lead to a regular file the library writes through
// the descriptor the process holds.
bool isDeviceByItsName(const QString& path);

bool isRegularOrNew(const QString& path);

// The other names of a regular file (hard links), 0 where there are none or
// the system does not tell.
qint64 otherNames(const QString& path);

// An operation of the library with the progress display and the interrupts
// it runs under.
class Operation {
public:
    Operation(const Invocation& invocation, bool holdInterrupts, bool readsTerminal, bool writesTerminal)
        : m_interrupts(holdInterrupts)
        , m_display(invocation.progress, readsTerminal, writesTerminal)
    {
        m_options.links = invocation.replaceLinks ? textdes::Links::Replace : textdes::Links::Refuse;
        m_options.threads = invocation.threads;
        m_options.progress = [this](qint64 done, qint64 total) {
            m_display.show(done, total);
            return !InterruptsHeld::stopAsked();
        };
    }

    const textdes::FileOptions& options() const { return m_options; }

private:
    InterruptsHeld m_interrupts;
    ProgressDisplay m_display;
    textdes::FileOptions m_options;
};

// command_streams.cpp: a stream operation's end: what standard output held
// back written, or the failure in the tool's own names for its streams,
// saying so when part of the output was printed already. standardIn is the
// device read, where standard input is.
void finishStream(const Invocation& invocation, textdes::FileResult result, HeldBackOutput& out,
                  const QIODevice* standardIn);

// A device or FIFO opened for writing. Neither created nor truncated, should
// the name have become a regular file since it was looked at.
void openDevice(QFile& device, const QString& name);

using StreamOperation = textdes::FileResult (*)(const textdes::Key&, QIODevice&, QIODevice&,
                                                const textdes::Options&, const textdes::FileOptions&);

// IN (a path, or "-") through a stream operation to standard output, or to
// a device or FIFO OUT names.
void streamOut(const Invocation& invocation, const QString& in, const QString& outName,
               StreamOperation operation);

#ifdef Q_OS_WIN
// Standard input into OUT, where Windows has no name of it for the
// library to open: read as a stream into a save file, which replaces a
// regular OUT only once the operation succeeded and it was synced.
void standardInputInto(const Invocation& invocation, const QString& out, StreamOperation operation);
#endif

// text_commands.cpp and file_commands.cpp: the commands of the table.
void encryptText(const Invocation& invocation);
void decryptText(const Invocation& invocation);
void encryptFile(const Invocation& invocation);
void decryptFile(const Invocation& invocation);

// line_commands.cpp: encrypt and decrypt with --each-line.
void encryptLines(const Invocation& invocation);
void decryptLines(const Invocation& invocation);

} // namespace tool
