// SPDX-License-Identifier: MIT

#pragma once

// Bytes in and out of files and devices, piece by piece, and the whole-file
// forms built on those pieces.

#include "core/memory/byte_vector.h"
#include "qt/outcome_p.h"
#include "qt/paths_p.h"

#include <textdes/options.h>

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

#include <limits>
#include <memory>

namespace textdes {

// Where bytes come from: up to `size` bytes a call, fewer only at the end,
// none past it.
class Source {
public:
    virtual ~Source() = default;
    virtual Outcome<qint64> read(char* data, qint64 size) = 0;
    // What it holds in all, or -1 where that is not known.
    virtual qint64 size() const = 0;
};

// Where bytes go, all of them or a failure.
class Sink {
public:
    virtual ~Sink() = default;
    virtual Outcome<> write(const char* data, qint64 size) = 0;
};

// A sink that takes everything and keeps nothing: for an output that could
// not be opened, whose failure is told only once the input has been read
// through, as a reading of the whole input first would tell it.
class DiscardingSink : public Sink {
public:
    Outcome<> write(const char*, qint64) override { return {}; }
};

// The most a file read whole, or a plaintext held in memory, may hold:
// what a Qt 5 byte array can, and less than the codec's signed 32-bit
// sizes, under both Qt 5 and Qt 6.
inline constexpr qint64 maximumInMemory = std::numeric_limits<int>::max() - 64;

// Bytes gathered in memory, cleared wherever they are moved from or
// released, up to what a byte array holds (InputTooLarge past it).
class MemorySink : public Sink {
public:
    explicit MemorySink(qint64 expected = -1);
    ~MemorySink() override;
    MemorySink(const MemorySink&) = delete;
    MemorySink& operator=(const MemorySink&) = delete;
    Outcome<> write(const char* data, qint64 size) override;
    // What was written, handed over; the sink is then empty.
    QByteArray take();

private:
    QByteArray m_bytes;
    qsizetype m_size = 0;
};

// The file at `path`, read piece by piece: a regular file up to the size it
// had when opened, a pipe, a FIFO or a device to where it ends. Fails with
// InputNotFound (the system's reason: "No such file or directory", "File
// name too long"), InputIsFolder, InputNotPermitted or InputReadError.
class FileReader : public Source {
public:
    explicit FileReader(const QString& path);
    Outcome<> open();
    Outcome<qint64> read(char* data, qint64 size) override;
    qint64 size() const override { return m_size; }
    // Before an output of the same name is renamed over the file, which
    // Windows refuses while it is open.
    void close() { m_file.close(); }

private:
    QString m_path;
    QFile m_file;
    qint64 m_size = -1;
    qint64 m_left = -1; // what a regular file still holds; -1 read to the end
};

// How a FileWriter treats the file it replaces, or makes.
struct WriteRules {
    Links links = Links::Refuse;
    // A new output takes the permission bits of this file, masked by the
    // umask (none: the umask's default).
    QString modeOf;
};

// An output written piece by piece. A regular or new file is a save file
// until commit(), which syncs it to the disk and only then renames it over
// the old one, so a writer that goes without a commit, or whose commit
// fails, leaves the file as it was; the old file's mode is kept, and its
// owner and group where the process may set them. An existing file that
// is no regular file is written as it stands, and a path naming a
// descriptor the process holds (see heldDescriptor) through that
// descriptor. Fails with OutputNotWritable (the system's reason, the folder
// named when it is the folder that refuses), DanglingLink, or MultipleLinks
// for a regular file with other names unless the rules replace it.
class FileWriter : public Sink {
public:
    explicit FileWriter(const QString& path, WriteRules rules = {});
    ~FileWriter() override;
    Outcome<> open();
    Outcome<> write(const char* data, qint64 size) override;
    Outcome<> commit();
    // Whether the output is replaced by commit() (a save file), rather than
    // written as it stands.
    bool replaces() const { return m_saveFile != nullptr; }

private:
    Outcome<> failed(QString reason) const;
    void takeOwnerAndMode();

    QString m_path;
    WriteRules m_rules;
    PathStatus m_status; // the output, as open() found it
    std::unique_ptr<QSaveFile> m_saveFile;
    std::unique_ptr<QFile> m_device;
    int m_descriptor = -1;
    qint64 m_written = 0;     // into the save file
    qint64 m_writingBack = 0; // where the system was last asked to start writing back
};

// A device the caller opened, read as FileReader reads a file.
class DeviceReader : public Source {
public:
    explicit DeviceReader(QIODevice& device)
        : m_device(device)
    {
    }
    Outcome<qint64> read(char* data, qint64 size) override;
    qint64 size() const override;

private:
    QIODevice& m_device;
};

// A device the caller opened, written as it stands.
class DeviceWriter : public Sink {
public:
    explicit DeviceWriter(QIODevice& device)
        : m_device(device)
    {
    }
    Outcome<> write(const char* data, qint64 size) override;
    // A file device's buffer written out, so that its failure is told.
    Outcome<> flush();

private:
    QIODevice& m_device;
};

// The whole file at `path`, read once to its end with FileReader. Also
// InputTooLarge past what a byte array and the codec's 32-bit sizes hold.
Outcome<QByteArray> readWholeFile(const QString& path);

// `size` bytes written to `path` with FileWriter, and committed.
Outcome<> writeWholeFile(const QString& path, const char* data, qint64 size, const WriteRules& rules = {});
Outcome<> writeWholeFile(const QString& path, const ByteVector& bytes, const WriteRules& rules = {});

} // namespace textdes
