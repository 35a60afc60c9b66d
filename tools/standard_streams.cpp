// SPDX-License-Identifier: MIT
#include "standard_streams.h"

#include "console.h"
#include "failure.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#endif

namespace tool {

namespace {

// Indexed by descriptor number. guardStandardStreams() sets the entries, and the read and write
// paths test them before they touch the stream, because by then the number refers to the null
// device and would work.
bool closedAtStart[3] = {};

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Through the C stream, on every system: QFile on the C stream of a pipe
// fails on Windows (its position is out of range), and main puts the
// streams in binary mode there.
bool putStandardOutput(const char* data, qint64 size, QString& reason)
{
    // Without this test the write would go to the null device and succeed, and the output would be
    // lost without a message.
    if (closedAtStart[1]) {
        reason = systemReason(EBADF);
        return false;
    }
    switch (writeConsole(stdout, data, static_cast<std::size_t>(size))) {
    case Console::Written:
        return true;
    case Console::Failed:
        reason = systemReason(EIO);
        return false;
    // No console took the bytes, so the C stream below writes them.
    case Console::None:
        break;
    }
    // Cleared so that an old error is not reported as the reason; if the failing call sets none,
    // EIO stands in. The flush belongs to the test, since a full disk may show only when the
    // buffer is written out.
    errno = 0;
    if (std::fwrite(data, 1, static_cast<std::size_t>(size), stdout) == static_cast<std::size_t>(size)
        && std::fflush(stdout) == 0)
        return true;
    reason = systemReason(errno != 0 ? errno : EIO);
    std::clearerr(stdout);
    return false;
}

} // namespace

void guardStandardStreams()
{
#ifdef Q_OS_UNIX
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        // Only EBADF means the number is free. With `>&-`, descriptor 0 is skipped, 1 fails with
        // EBADF and is reopened write-only as 1.
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        closedAtStart[descriptor] = true;
        // The lowest free number: this one, as the ones below it are open.
        ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    }
#endif
}

bool standardInputClosed()
{
    return closedAtStart[0];
}

void writeStandardOutput(const QByteArray& bytes)
{
    QString reason;
    if (!putStandardOutput(bytes.constData(), bytes.size(), reason))
        fail(QStringLiteral("cannot write standard output: %1").arg(reason));
}

StandardInput::StandardInput()
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 StandardInput::readData(char* data, qint64 size)
{
    // The null device would read as an immediate end, so a closed input would pass for an empty
    // one.
    if (closedAtStart[0]) {
        setErrorString(systemReason(EBADF));
        return -1;
    }
    errno = 0;
    const std::size_t count = std::fread(data, 1, static_cast<std::size_t>(size), stdin);
    // Bytes that arrived before an error are handed over first; the call fails only when there are
    // none. Clearing the indicator keeps this error from being taken for a later one.
    if (count == 0 && std::ferror(stdin) != 0) {
        setErrorString(systemReason(errno != 0 ? errno : EIO));
        std::clearerr(stdin);
        return -1;
    }
    // QIODevice takes 0 from a sequential device as "nothing yet"; the
    // library reads on until atEnd().
    return static_cast<qint64>(count);
}

HeldBackOutput::HeldBackOutput(const QString& name, qint64 heldBack, QIODevice* target)
    : m_name(name)
    , m_heldBack(heldBack)
    , m_target(target)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// With a limit of 10, writes of 6 and 4 bytes are both held, as 10 is still within it. One byte
// more releases the 10 first and then follows them, so the order is kept. After that m_written
// sends every write straight through.
qint64 HeldBackOutput::writeData(const char* data, qint64 size)
{
    if (!m_written && m_held.size() + size <= m_heldBack) {
        m_held.append(data, static_cast<int>(size));
        return size;
    }
    if (!release() || !put(data, size))
        return -1;
    return size;
}

bool HeldBackOutput::release()
{
    // Emptied before the write, so a second release() cannot print the same bytes twice, even
    // after a failure.
    const QByteArray held = std::exchange(m_held, QByteArray());
    return held.isEmpty() || put(held.constData(), held.size());
}

bool HeldBackOutput::put(const char* data, qint64 size)
{
    // Set before the attempt, because a write that fails may still have put out part of its bytes.
    m_written = true;
    if (m_target != nullptr) {
        if (m_target->write(data, size) == size)
            return true;
        setErrorString(m_target->errorString());
        return false;
    }
    QString reason;
    if (putStandardOutput(data, size, reason))
        return true;
    setErrorString(reason);
    return false;
}

TextInput::TextInput(QIODevice& source)
    : m_source(source)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 TextInput::readData(char* data, qint64 size)
{
    const qint64 read = m_source.read(data, size);
    if (read < 0) {
        setErrorString(m_source.errorString());
        return -1;
    }
    // A character cut between two reads is no error here, as the check carries it over. Only at
    // the end, when a read gives 0 bytes, does an unfinished character count as one.
    if (!m_check.add(data, static_cast<std::size_t>(read)) || (read == 0 && !m_check.finish())) {
        setErrorString(QStringLiteral("it is not UTF-8 text"));
        return -1;
    }
    return read;
}

WatchedInput::WatchedInput(QIODevice& source)
    : m_source(source)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool WatchedInput::isControl(unsigned code)
{
    // Tab to carriage return is 0x09 to 0x0D. Codes from 0x80 up are not counted as control
    // characters.
    const bool whiteSpace = code == ' ' || (code >= '\t' && code <= '\r');
    return (code < 0x20 && !whiteSpace) || code == 0x7F;
}

qint64 WatchedInput::readData(char* data, qint64 size)
{
    const qint64 read = m_source.read(data, size);
    if (read < 0) {
        setErrorString(m_source.errorString());
        return -1;
    }
    // Once m_text is false it stays so and the checks are skipped, but the bytes still pass to the
    // reader unchanged.
    m_text = m_text && m_check.add(data, static_cast<std::size_t>(read));
    for (qint64 i = 0; m_text && i < read;) {
        // Eight bytes at a time where none is below 0x20 or 0x7F, the bytes
        // that may be control characters; a word that has one, byte by byte.
        std::uint64_t word = 0;
        if (read - i >= 8) {
            std::memcpy(&word, data + i, sizeof word);
            constexpr std::uint64_t ones = 0x0101010101010101u;
            constexpr std::uint64_t highs = 0x8080808080808080u;
            const std::uint64_t fromDelete = word ^ (0x7F * ones);
            // A byte's high bit ends up set where the byte is below 0x20 or is 0x7F: 0x0A - 0x20
            // borrows into it, and 0x7F ^ 0x7F = 0 does so when 1 is taken off. The masks with the
            // complement leave out bytes from 0x80 up, such as 0xC3. A borrow may also mark the
            // byte above a real hit, and a line break is a hit too, so the loop below decides with
            // isControl().
            if ((((word - 0x20 * ones) & ~word) | ((fromDelete - ones) & ~fromDelete)) & highs) {
                for (qint64 end = i + 8; m_text && i < end; ++i)
                    m_text = !isControl(static_cast<unsigned char>(data[i]));
            } else {
                i += 8;
            }
            continue;
        }
        m_text = !isControl(static_cast<unsigned char>(data[i]));
        ++i;
    }
    return read;
}

bool isText(const QString& argument)
{
    // An escaped byte, such as 0xE9 kept as U+DCE9, is an unpaired surrogate and fails here.
    if (!isWellFormed(argument))
        return false;
    for (const QChar c : argument) {
        if (WatchedInput::isControl(c.unicode()))
            return false;
    }
    return true;
}

bool isTextFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened counts as text too, so no claim about its bytes is made without
    // having seen them.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return true;
    WatchedInput watched(file);
    // The data read is dropped; the call is made for what readData() notes on the way. A character
    // cut at the 64 KiB mark does not count against the file, since isText() does not ask whether
    // the last one was complete.
    watched.read(64 * 1024);
    return watched.isText();
}

TextOutput::TextOutput(QIODevice& target)
    : m_target(target)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TextOutput::writeData(const char* data, qint64 size)
{
    // Reports the piece as written although it is dropped whole, including any good bytes before
    // the bad one. Returning -1 would stop the operation before its end.
    if (!m_check.add(data, static_cast<std::size_t>(size)))
        return size;
    if (m_target.write(data, size) != size) {
        setErrorString(m_target.errorString());
        return -1;
    }
    return size;
}

} // namespace tool
