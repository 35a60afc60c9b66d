// SPDX-License-Identifier: MIT
#include "line_streams.h"

#include "commands_p.h"
#include "failure.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tool {

namespace {

// What one read asks for, and the most lines a batch holds: a batch is
// enough for the library to run its lanes full, and small enough to show
// a pipe's lines soon.
constexpr qint64 readSize = 256 * 1024;
constexpr int batchLines = 4096;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The descriptor a name such as /dev/stderr or /dev/fd/3 stands for, which
// is read or written as it stands: opened again, a file the shell opened
// to append to would be truncated, or replaced by a save file.
std::optional<int> heldDescriptor(const QString& path)
{
#ifdef Q_OS_UNIX
    const QString clean = QDir::cleanPath(path);
    const QLatin1String standard[]
        = {QLatin1String("/dev/stdin"), QLatin1String("/dev/stdout"), QLatin1String("/dev/stderr")};
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if (clean == standard[descriptor])
            return descriptor;
    }
    for (const QLatin1String folder : {QLatin1String("/dev/fd/"), QLatin1String("/proc/self/fd/")}) {
        const QString number = clean.startsWith(folder) ? clean.mid(folder.size()) : QString();
        bool isNumber = !number.isEmpty() && number.size() <= 9;
        for (const QChar c : number)
            isNumber = isNumber && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (isNumber)
            return number.toInt();
    }
#else
    Q_UNUSED(path);
#endif
    return std::nullopt;
}

} // namespace

void appendLineEnd(QByteArray& out, LineEnd end)
{
    if (end == LineEnd::CrLf)
        out += '\r';
    if (end != LineEnd::None)
        out += '\n';
}

LineReader::LineReader(const QString& in)
    : m_name(in)
    , m_standard(in == standardName)
{
    // Reserved, so that a batch that empties the buffer does not free it.
    m_buffer.reserve(2 * readSize);
    if (m_standard) {
        if (standardInputClosed())
            readFailed(systemReason(EBADF));
#ifdef Q_OS_WIN
        m_standardInput = std::make_unique<StandardInput>();
#else
        m_regular = QFileInfo(QStringLiteral("/dev/stdin")).isFile();
#endif
        return;
    }
    const QFileInfo info(in);
    if (info.isDir())
        readFailed(QStringLiteral("it is a folder"));
    m_regular = info.isFile();
#ifdef Q_OS_UNIX
    if (const std::optional<int> held = heldDescriptor(in)) {
        if (::fcntl(*held, F_GETFD) == -1 || (*held == 0 && standardInputClosed()))
            readFailed(systemReason(EBADF));
        m_descriptor = *held;
        return;
    }
#endif
    m_file.setFileName(in);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        readFailed(m_file.errorString());
#ifdef Q_OS_UNIX
    m_descriptor = m_file.handle();
#endif
}

void LineReader::readFailed(const QString& reason) const
{
    fail(QStringLiteral("cannot read %1: %2")
             .arg(m_standard ? QStringLiteral("standard input") : m_name, reason));
}

// What is there: a pipe's read gives what was written so far, not a full
// buffer, so lines come out as they come in.
qint64 LineReader::readSome(char* data, qint64 size)
{
#ifdef Q_OS_UNIX
    for (;;) {
        const ssize_t got = ::read(m_descriptor, data, static_cast<std::size_t>(size));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            readFailed(systemReason(errno));
    }
#else
    QIODevice& device = m_standard ? static_cast<QIODevice&>(*m_standardInput) : m_file;
    const qint64 got = device.read(data, size);
    if (got < 0)
        readFailed(device.errorString());
    return got;
#endif
}

bool LineReader::next(Lines& lines)
{
    lines.ends.clear();
    int count = 0;
    // The last batch's texts, and those a shorter batch left over, point
    // their headers at the new lines where no copy shares them, so that a
    // line costs no allocation of its own.
    const auto take = [&](const char* begin, qsizetype size, LineEnd end) {
        if (count == lines.texts.size() && !m_spareTexts.isEmpty()) {
            lines.texts.append(m_spareTexts.last());
            m_spareTexts.removeLast();
        }
        if (count < lines.texts.size())
            lines.texts[count].setRawData(begin, static_cast<uint>(size));
        else
            lines.texts.append(QByteArray::fromRawData(begin, static_cast<int>(size)));
        lines.ends.push_back(end);
        ++count;
    };
    const auto handed = [&] {
        while (lines.texts.size() > count) {
            m_spareTexts.append(lines.texts.last());
            lines.texts.removeLast();
        }
        return count > 0;
    };
    for (;;) {
        const char* data = m_buffer.constData();
        while (count < batchLines && m_start < m_buffer.size()) {
            const char* begin = data + m_start;
            const auto* end = static_cast<const char*>(
                std::memchr(begin, '\n', static_cast<std::size_t>(m_buffer.size() - m_start)));
            if (end == nullptr)
                break;
            const bool crlf = end > begin && end[-1] == '\r';
            take(begin, end - begin - (crlf ? 1 : 0), crlf ? LineEnd::CrLf : LineEnd::Lf);
            m_start = end + 1 - data;
        }
        if (count > 0)
            return handed();
        if (m_ended) {
            if (m_start < m_buffer.size()) {
                take(data + m_start, m_buffer.size() - m_start, LineEnd::None);
                m_start = m_buffer.size();
            }
            return handed();
        }
        // What is left is the start of a line: kept, and read on after it.
        m_buffer.remove(0, m_start);
        m_start = 0;
        const qsizetype kept = m_buffer.size();
        m_buffer.resize(kept + readSize);
        const qint64 got = readSome(m_buffer.data() + kept, readSize);
        m_buffer.resize(kept + got);
        m_ended = got == 0;
    }
}

LineOutput::LineOutput(const QString& out, bool replaceLinks, const QString& in)
    : m_name(out)
{
    const std::optional<int> held = heldDescriptor(out);
    if (isStandardOutput(out)) {
        m_name = standardOutputName;
        m_stream = std::make_unique<HeldBackOutput>(m_name, 0);
    } else if (held) {
#ifdef Q_OS_UNIX
        if (::fcntl(*held, F_GETFD) == -1
            || !m_device.open(*held, QIODevice::WriteOnly | QIODevice::Unbuffered,
                              QFileDevice::DontCloseHandle))
            fail(QStringLiteral("cannot write %1: %2").arg(out, systemReason(EBADF)));
#endif
        m_stream = std::make_unique<HeldBackOutput>(m_name, 0, &m_device);
    } else if (isDeviceByItsName(out)) {
        openDevice(m_device, out);
        m_stream = std::make_unique<HeldBackOutput>(m_name, 0, &m_device);
    } else {
        m_saved = std::make_unique<SavedFile>(out, replaceLinks, in == standardName ? QString() : in);
    }
}

void LineOutput::write(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    if (m_saved) {
        if (!m_saved->write(bytes))
            fail(QStringLiteral("cannot write %1: %2").arg(m_name, m_saved->errorString()));
        return;
    }
    if (m_stream->write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write %1: %2").arg(m_name, m_stream->errorString()));
}

void LineOutput::commit()
{
    if (!m_saved)
        return;
    if (!m_saved->commit())
        fail(QStringLiteral("cannot write %1: %2").arg(m_name, m_saved->errorString()));
    warnOfOtherNames(m_name, m_saved->otherNames());
}

} // namespace tool
