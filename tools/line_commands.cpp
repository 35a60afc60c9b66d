// SPDX-License-Identifier: MIT
//
// encrypt --each-line and decrypt --each-line: a batch of lines at a time
// through the library's list operations, which run many texts side by side.
#include "commands_p.h"
#include "line_streams.h"

#include "core/text/utf8_check.h"

#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tool {

namespace {

// A batch allocates and frees about a MiB of results and buffers; glibc
// would give the freed top of its heap back each time (past 128 KiB), or
// map and unmap a buffer of its own, and every batch would fault the same
// pages in again. Setting the one turns off the other's own adjustment.
void keepFreedMemory()
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}

// Where a line's result comes from: an empty line has none, a line the
// tool refused has its message, and the others are results of the batch.
constexpr int emptyLine = -1;
constexpr int refusedLine = -2;

// A key's or the options' fault, which every line would share: the
// command stops at once.
bool concernsEveryLine(textdes::Status status)
{
    switch (status) {
    case textdes::Status::KeyLength:
    case textdes::Status::IvLength:
    case textdes::Status::IterationCount:
    case textdes::Status::SaltLength:
    case textdes::Status::NotUtf16:
    case textdes::Status::EncodingNotText:
        return true;
    default:
        return false;
    }
}

// Ciphertexts on lines of their own need a text form without line breaks.
void refuseLinelessFormats(const textdes::Options& options)
{
    if (options.encoding == textdes::Encoding::Raw)
        usageError(QStringLiteral("--each-line keeps one ciphertext on each line, and --format raw is bytes, "
                                  "which make no lines: give --format base64, base64url or hex, or "
                                  "encrypt-file or decrypt-file the file whole"));
    if (options.encoding == textdes::Encoding::Base64Lines)
        usageError(QStringLiteral("--each-line keeps one ciphertext on each line, and base64-lines (-a) "
                                  "breaks a ciphertext over lines: give --format base64 (or -a -A)"));
}

bool isUtf8(const QByteArray& bytes)
{
    return textdes::isUtf8(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A ciphertext's characters, all ASCII, as bytes, without a copy of its own.
void appendAscii(QByteArray& out, const QString& text)
{
    const qsizetype at = out.size();
    const qsizetype size = text.size();
    out.resize(at + size);
    char* to = out.data() + at;
    const ushort* from = text.utf16();
    for (qsizetype i = 0; i < size; ++i)
        to[i] = static_cast<char>(from[i]);
}

// The lines that failed, each said on standard error as it comes, and the
// end of the command: the output kept where every line gave its result.
class LineRun {
public:
    explicit LineRun(const Invocation& invocation)
        : m_invocation(invocation)
        , m_in(invocation.eachLine.in)
        , m_out(invocation.eachLine.out, invocation.replaceLinks, invocation.eachLine.in)
        // A save file's temporary is discarded at the next batch, as
        // encrypt-file leaves its OUT; a pipe may wait without end.
        , m_interrupts(m_in.isRegularFile() && m_out.replaces())
    {
        keepFreedMemory();
        m_bytes.reserve(1 << 20);
    }

    // The next batch, with the output of the last written; false at the
    // end or once an interrupt came.
    bool next(Lines& lines)
    {
        m_out.write(m_bytes);
        m_bytes.resize(0);
        m_first += m_count;
        if (InterruptsHeld::stopAsked() || !m_in.next(lines))
            return false;
        m_count = lines.size();
        return true;
    }

    QByteArray& bytes() { return m_bytes; }

    void lineFailed(int index, const QString& message)
    {
        ++m_failed;
        printError(QStringLiteral("line %1: %2").arg(m_first + index + 1).arg(message));
    }

    void resultFailed(int index, textdes::Status status, const QString& errorString)
    {
        const QString message = messageOf(m_invocation, status, errorString);
        if (!concernsEveryLine(status))
            return lineFailed(index, message);
        fail(m_out.written()
                 ? message + QStringLiteral(" (what was written to %1 is to be discarded)").arg(m_out.name())
                 : message);
    }

    bool fromStandardInput() const { return m_in.fromStandardInput(); }

    void finish()
    {
        if (InterruptsHeld::stopAsked())
            return;
        if (m_failed == 0) {
            m_out.commit();
            return;
        }
        const QString failed = (m_failed == 1 ? QStringLiteral("1 line of %2 failed")
                                              : QStringLiteral("%1 lines of %2 failed").arg(m_failed))
                                   .arg(m_first);
        if (m_out.replaces())
            fail(failed
                 + QStringLiteral(", so %1 is left as it was; to standard output the other lines print, an "
                                  "empty line in place of each that failed")
                       .arg(m_out.name()));
        fail(failed + QStringLiteral("; each has an empty line in its place"));
    }

private:
    const Invocation& m_invocation;
    LineReader m_in;
    LineOutput m_out;
    InterruptsHeld m_interrupts;
    QByteArray m_bytes;
    qint64 m_first = 0; // the number of the batch's first line, less one
    int m_count = 0;
    qint64 m_failed = 0;
};

} // namespace

void encryptLines(const Invocation& invocation)
{
    refuseLinelessFormats(invocation.options);
    LineRun run(invocation);
    const bool convert = run.fromStandardInput() && invocation.inputEncoding != InputEncoding::Utf8;
    Lines lines;
    QByteArrayList plaintexts;
    std::vector<int> sources;
    while (run.next(lines)) {
        sources.assign(lines.ends.size(), emptyLine);
        // Every line taken as it was read: the lines themselves are the list.
        bool asRead = !convert;
        int taken = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray& line = lines.texts[i];
            if (line.isEmpty()) {
                asRead = false;
                continue;
            }
            if (convert) {
                const std::optional<QByteArray> text = utf8FromInput(line, invocation.inputEncoding);
                if (!text) {
                    sources[i] = refusedLine;
                    continue;
                }
                plaintexts.append(*text);
            } else if (!isUtf8(line)) {
                sources[i] = refusedLine;
                asRead = false;
                continue;
            }
            sources[i] = taken++;
        }
        if (!convert && !asRead)
            for (int i = 0; i < lines.size(); ++i)
                if (sources[i] >= 0)
                    plaintexts.append(lines.texts[i]);
        const QVector<textdes::TextResult> ciphertexts = textdes::encryptByteArrays(
            invocation.key, asRead ? lines.texts : plaintexts, invocation.options);
        // Before the next read, which points the lines' texts at new lines.
        plaintexts.clear();
        QByteArray& out = run.bytes();
        for (int i = 0; i < lines.size(); ++i) {
            if (sources[i] == refusedLine) {
                run.lineFailed(i,
                               convert ? QStringLiteral("it is not text in that encoding")
                                       : QStringLiteral("it is not UTF-8 text; encrypt-file carries any "
                                                        "bytes"));
            } else if (sources[i] != emptyLine) {
                const textdes::TextResult& ciphertext = ciphertexts[sources[i]];
                if (ciphertext)
                    appendAscii(out, ciphertext.text);
                else
                    run.resultFailed(i, ciphertext.status, ciphertext.errorString);
            }
            appendLineEnd(out, lines.ends[i]);
        }
    }
    run.finish();
}

void decryptLines(const Invocation& invocation)
{
    refuseLinelessFormats(invocation.options);
    LineRun run(invocation);
    Lines lines;
    QByteArrayList ciphertexts;
    std::vector<int> sources;
    while (run.next(lines)) {
        sources.assign(lines.ends.size(), emptyLine);
        int taken = 0;
        for (int i = 0; i < lines.size(); ++i) {
            if (!lines.texts[i].isEmpty())
                sources[i] = taken++;
        }
        const bool asRead = taken == lines.size();
        if (!asRead)
            for (int i = 0; i < lines.size(); ++i)
                if (sources[i] >= 0)
                    ciphertexts.append(lines.texts[i]);
        const QVector<textdes::BytesResult> plaintexts = textdes::decryptByteArrays(
            invocation.key, asRead ? lines.texts : ciphertexts, invocation.options);
        ciphertexts.clear();
        QByteArray& out = run.bytes();
        for (int i = 0; i < lines.size(); ++i) {
            if (sources[i] != emptyLine) {
                const textdes::BytesResult& plaintext = plaintexts[sources[i]];
                if (!plaintext)
                    run.resultFailed(i, plaintext.status, plaintext.errorString);
                else if (!isUtf8(plaintext.bytes))
                    run.resultFailed(i, textdes::Status::NotUtf8, QString());
                else if (std::memchr(plaintext.bytes.constData(), '\n',
                                     static_cast<std::size_t>(plaintext.bytes.size()))
                         != nullptr)
                    run.lineFailed(i,
                                   QStringLiteral("its plaintext holds a line break, which would make it "
                                                  "two lines: decrypt it without --each-line"));
                else
                    out += plaintext.bytes;
            }
            appendLineEnd(out, lines.ends[i]);
        }
    }
    run.finish();
}

} // namespace tool
