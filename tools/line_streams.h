// SPDX-License-Identifier: MIT
//
// The input of --each-line read a batch of lines at a time, and its output
// written a batch at a time: memory bounded by a batch (and the longest
// line), whatever the input's length.
#pragma once

#include "saved_file.h"
#include "standard_streams.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tool {

struct Invocation;

// A line's end as the input had it; the last line may have none.
enum class LineEnd : char { None, Lf, CrLf };

// Lines of the input, each text without its line end. The texts point into
// the reader's buffer: they hold until its next read, which points them at
// the next lines in place where no copy shares them.
struct Lines {
    QByteArrayList texts;
    std::vector<LineEnd> ends;

    int size() const { return static_cast<int>(texts.size()); }
};

void appendLineEnd(QByteArray& out, LineEnd end);

// The lines of standard input or of a file, in batches: what a read gave,
// up to a few thousand lines, so that a slow pipe's lines are handled as
// they come. A lone CR is part of its line.
class LineReader {
public:
    explicit LineReader(const QString& in);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next batch, or false at the end; a read error ends the program.
    bool next(Lines& lines);

    bool fromStandardInput() const { return m_standard; }
    // Whether the input is a regular file, which a read never waits on.
    bool isRegularFile() const { return m_regular; }

private:
    qint64 readSome(char* data, qint64 size);
    [[noreturn]] void readFailed(const QString& reason) const;

    QString m_name;
    bool m_standard;
    bool m_regular = false;
    QFile m_file;
    int m_descriptor = 0; // read on Unix: standard input's, a held one's or the file's
#ifdef Q_OS_WIN
    std::unique_ptr<StandardInput> m_standardInput;
#endif
    QByteArray m_buffer;
    QByteArrayList m_spareTexts; // headers of lines a longer batch had
    qsizetype m_start = 0;       // of the first line not handed out
    bool m_ended = false;
};

// Standard output or a device, written as it comes, or a regular or new
// file (SavedFile), replaced by commit() only; a new one takes the mode of
// the input file, where the input is one.
class LineOutput {
public:
    LineOutput(const QString& out, bool replaceLinks, const QString& in);
    LineOutput(const LineOutput&) = delete;
    LineOutput& operator=(const LineOutput&) = delete;

    // A failure ends the program.
    void write(const QByteArray& bytes);
    void commit();

    const QString& name() const { return m_name; }
    // Whether a file is replaced at the end, so that nothing shows before.
    bool replaces() const { return m_saved != nullptr; }
    // Whether anything was written where it shows.
    bool written() const { return m_stream && m_stream->written(); }

private:
    QString m_name;
    QFile m_device;
    std::unique_ptr<HeldBackOutput> m_stream;
    std::unique_ptr<SavedFile> m_saved;
};

} // namespace tool
