// SPDX-License-Identifier: MIT
#include "line_streams.h"

#include "commands_p.h"
#include "failure.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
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
    m_file.setFileName(in);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        readFailed(m_file.errorString());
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
    const int descriptor = m_standard ? 0 : m_file.handle();
    for (;;) {
        const ssize_t got = ::read(descriptor, data, static_cast<std::size_t>(size));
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
    lines.texts.clear();
    lines.ends.clear();
    for (;;) {
        const char* data = m_buffer.constData();
        while (lines.size() < batchLines && m_start < m_buffer.size()) {
            const char* begin = data + m_start;
            const auto* end = static_cast<const char*>(
                std::memchr(begin, '\n', static_cast<std::size_t>(m_buffer.size() - m_start)));
            if (end == nullptr)
                break;
            const bool crlf = end > begin && end[-1] == '\r';
            lines.texts.append(
                QByteArray::fromRawData(begin, static_cast<int>(end - begin - (crlf ? 1 : 0))));
            lines.ends.push_back(crlf ? LineEnd::CrLf : LineEnd::Lf);
            m_start = end + 1 - data;
        }
        if (lines.size() > 0)
            return true;
        if (m_ended) {
            if (m_start == m_buffer.size())
                return false;
            lines.texts.append(
                QByteArray::fromRawData(data + m_start, static_cast<int>(m_buffer.size() - m_start)));
            lines.ends.push_back(LineEnd::None);
            m_start = m_buffer.size();
            return true;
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
    if (isStandardOutput(out)) {
        m_name = standardOutputName;
        m_stream = std::make_unique<HeldBackOutput>(m_name, 0);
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
