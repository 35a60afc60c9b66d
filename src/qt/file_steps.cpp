// SPDX-License-Identifier: MIT

#include "qt/file_steps_p.h"

#include "core/base64/base64.h"
#include "core/cipher/engine.h"
#include "core/cipher/padding.h"
#include "core/memory/secure_zero.h"
#include "qt/text_steps_p.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace textdes::steps {

namespace {

// The most a file may hold: what a Qt 5 byte array can, and less than the
// codec's signed 32-bit sizes, under both Qt 5 and Qt 6.
constexpr qint64 maximumFileSize = std::numeric_limits<int>::max() - 64;

template <typename Bytes>
Outcome<Bytes> unreadable(const QString& path, const QFile& file)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Outcome<Bytes>::failed(Status::InputNotFound, QStringLiteral("no such file"));
    if (info.isDir())
        return Outcome<Bytes>::failed(Status::InputIsFolder, QStringLiteral("it is a folder"));
    if (!info.isReadable())
        return Outcome<Bytes>::failed(Status::InputNotPermitted, file.errorString());
    return Outcome<Bytes>::failed(Status::InputReadError, file.errorString());
}

QString tooLargeReason()
{
    return QStringLiteral("too large to hold in memory");
}

void append(QByteArray& bytes, const char* data, qint64 size)
{
    bytes.append(data, static_cast<int>(size));
}

char* dataOf(QByteArray& bytes)
{
    return bytes.data();
}

// A pipe, a FIFO or a device has no size to check first: it is read in
// pieces up to its end, or until it passes the limit.
template <typename Bytes>
Outcome<Bytes> readToEnd(QFile& file)
{
    Bytes contents;
    char piece[64 * 1024];
    const WipedOnExit wipePiece(piece);
    for (;;) {
        const qint64 read = file.read(piece, sizeof piece);
        if (read < 0)
            return Outcome<Bytes>::failed(Status::InputReadError, file.errorString());
        if (read == 0)
            return Outcome<Bytes>::made(std::move(contents));
        if (static_cast<qint64>(contents.size()) + read > maximumFileSize)
            return Outcome<Bytes>::failed(Status::InputTooLarge, tooLargeReason());
        append(contents, piece, read);
    }
}

Outcome<> notWritable(QString reason)
{
    return Outcome<>::failed(Status::OutputNotWritable, std::move(reason));
}

// Read into the buffer the caller keeps, so that a file is not copied once
// more on its way to the engine.
template <typename Bytes>
Outcome<Bytes> readWholeFileAs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return unreadable<Bytes>(path, file);
    // Files of /proc and the like tell a size of 0 and hold more.
    const qint64 size = file.size();
    if (file.isSequential() || size == 0)
        return readToEnd<Bytes>(file);
    if (size > maximumFileSize)
        return Outcome<Bytes>::failed(Status::InputTooLarge, tooLargeReason());
    Bytes contents;
    contents.resize(static_cast<int>(size));
    const qint64 read = file.read(reinterpret_cast<char*>(dataOf(contents)), size);
    // A read error must not pass for a shorter file, which would then be
    // encrypted in place; a file that grew while being read is read as it was.
    if (read < 0 || file.error() != QFileDevice::NoError)
        return Outcome<Bytes>::failed(Status::InputReadError, file.errorString());
    if (read < size)
        return Outcome<Bytes>::failed(Status::InputReadError, QStringLiteral("it ended early"));
    return Outcome<Bytes>::made(std::move(contents));
}

} // namespace

Outcome<QByteArray> readWholeFile(const QString& path)
{
    return readWholeFileAs<QByteArray>(path);
}

Outcome<> writeWholeFile(const QString& path, const char* data, qint64 size)
{
    const QFileInfo info(path);
    if (info.isDir())
        return notWritable(QStringLiteral("it is a folder"));
    if (info.exists() && !info.isFile()) {
        // A save file would be renamed over the device (as root, /dev/null
        // would become a regular file), so it is written as it stands.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(data, size) != size)
            return notWritable(file.errorString());
        return {};
    }

    QSaveFile file(path);
    // The explicit flush matters: Qt 5's commit() misses a failure to write
    // out its buffer and would replace the file with a truncated one. Without
    // a commit, the destructor removes the temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(data, size) != size || !file.flush() || !file.commit())
        return notWritable(file.errorString());
    return {};
}

Outcome<> writeWholeFile(const QString& path, const ByteVector& bytes)
{
    return writeWholeFile(path, reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qint64>(bytes.size()));
}

FileReader::FileReader(const QString& path)
    : m_path(path)
    , m_file(path)
{
}

Outcome<> FileReader::open()
{
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return unreadable<Nothing>(m_path, m_file);
    // Files of /proc and the like tell a size of 0 and hold more.
    const qint64 size = m_file.size();
    m_left = m_file.isSequential() || size == 0 ? -1 : size;
    return {};
}

Outcome<qint64> FileReader::read(char* data, qint64 size)
{
    using Result = Outcome<qint64>;
    qint64 filled = 0;
    if (m_left >= 0)
        size = std::min(size, m_left); // a file that grows while read is read as it was
    while (filled < size) {
        const qint64 read = m_file.read(data + filled, size - filled);
        // A read error must not pass for a shorter file, which would then be
        // encrypted in place.
        if (read < 0 || m_file.error() != QFileDevice::NoError)
            return Result::failed(Status::InputReadError, m_file.errorString());
        if (read == 0) {
            if (m_left > 0 && filled < size)
                return Result::failed(Status::InputReadError, QStringLiteral("it ended early"));
            break;
        }
        filled += read;
    }
    if (m_left >= 0)
        m_left -= filled;
    return Result::made(filled);
}

FileWriter::FileWriter(const QString& path)
    : m_path(path)
{
}

Outcome<> FileWriter::open()
{
    const QFileInfo info(m_path);
    if (info.isDir())
        return notWritable(QStringLiteral("it is a folder"));
    if (info.exists() && !info.isFile()) {
        // A save file would be renamed over the device (as root, /dev/null
        // would become a regular file), so it is written as it stands.
        m_device = std::make_unique<QFile>(m_path);
        if (!m_device->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return notWritable(m_device->errorString());
        return {};
    }
    m_saveFile = std::make_unique<QSaveFile>(m_path);
    if (!m_saveFile->open(QIODevice::WriteOnly))
        return notWritable(m_saveFile->errorString());
    return {};
}

Outcome<> FileWriter::write(const char* data, qint64 size)
{
    if (!m_device && !(m_saveFile && m_saveFile->isOpen()))
        return notWritable(QStringLiteral("it is not open"));
    QFileDevice& file = m_device ? static_cast<QFileDevice&>(*m_device) : *m_saveFile;
    if (file.write(data, size) != size)
        return notWritable(file.errorString());
    return {};
}

Outcome<> FileWriter::commit()
{
    if (m_device)
        return {};
    if (!m_saveFile || !m_saveFile->isOpen())
        return notWritable(QStringLiteral("it is not open"));
    // The explicit flush matters: Qt 5's commit() misses a failure to write
    // out its buffer and would replace the file with a truncated one. Without
    // a commit, the save file's destructor removes the temporary file.
    if (!m_saveFile->flush() || !m_saveFile->commit())
        return notWritable(m_saveFile->errorString());
    return {};
}

Outcome<> encryptFileInPieces(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv,
                              const QString& inPath, const QString& outPath, const CipherOptions& options,
                              bool emptyGivesPadding, const ByteVector& header)
{
    // Whole blocks and whole Base64 groups: 1.5 MiB of plaintext, 2 MiB of text.
    constexpr std::size_t pieceSize = 3 * 8 * 65536;
    FileReader reader(inPath);
    if (const Outcome<> opened = reader.open(); !opened.ok())
        return opened;
    // An output that cannot be written is told only once the input is read
    // whole, as when the whole file is read first.
    FileWriter writer(outPath);
    const Outcome<> opened = writer.open();
    Outcome<> written = opened;

    WipedBuffer plaintext(pieceSize + 8); // room for the padding of the last piece
    std::vector<char> text(static_cast<std::size_t>(base64EncodedSize(pieceSize + 8)));
    std::uint8_t chain[8];
    std::copy_n(iv, 8, chain);
    std::copy(header.begin(), header.end(), plaintext.data());
    std::size_t start = header.size(); // where the plaintext begins in the piece
    qint64 total = 0;
    // Enciphers the bytes behind `start` and writes the piece's text.
    const auto encryptAndWrite = [&](std::size_t length) {
        desCipherInPlace(CipherDirection::Encrypt, options.mode, key, keySize, chain,
                         plaintext.data() + start, (length - start) / 8);
        base64EncodeInto(plaintext.data(), length, reinterpret_cast<std::uint8_t*>(text.data()));
        if (written.ok())
            written = writer.write(text.data(), base64EncodedSize(length));
        start = 0;
    };
    for (;;) {
        const Outcome<qint64> read = reader.read(reinterpret_cast<char*>(plaintext.data()) + start,
                                                 static_cast<qint64>(pieceSize - start));
        if (!read.ok())
            return Outcome<>::failed(read.status, read.detail);
        total += read.value;
        const std::size_t length = start + static_cast<std::size_t>(read.value);
        if (length == pieceSize) {
            encryptAndWrite(pieceSize);
            continue;
        }
        // The last piece, padded: a whole block when it ends on one.
        const bool unpadded = options.scheme == PaddingScheme::NoPadding;
        if (unpadded && total % 8 != 0)
            return Outcome<>::failed(Status::PlaintextNotWholeBlocks,
                                     QStringLiteral("it is %1 bytes long").arg(QString::number(total)));
        if (total > 0 || emptyGivesPadding) {
            const std::size_t padded = unpadded ? length : length - length % 8 + 8;
            if (padded > length)
                writePadding(options.scheme, plaintext.data() + length,
                             static_cast<std::uint32_t>(padded - length));
            encryptAndWrite(padded);
        }
        if (!written.ok())
            return written;
        reader.close(); // in place, the output replaces it
        return writer.commit();
    }
}

namespace {

// QByteArray::trimmed's white space.
bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// The plaintext side of decryptFileInPieces: deciphers the ciphertext bytes
// as they come, whole blocks at a time, and writes all but the last block,
// which is held back until more follows or the padding is taken off it.
class PlaintextWriter {
public:
    PlaintextWriter(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv,
                    const CipherOptions& options, FileWriter& writer, std::size_t room)
        : m_key(key)
        , m_keySize(keySize)
        , m_options(options)
        , m_writer(writer)
        , m_buffer(room + 8)
    {
        std::copy_n(iv, 8, m_chain);
    }
    PlaintextWriter(const PlaintextWriter&) = delete;
    PlaintextWriter& operator=(const PlaintextWriter&) = delete;
    ~PlaintextWriter() { secureZero(m_held, sizeof m_held); }

    // Where the next ciphertext bytes go: room for `room` of them.
    std::uint8_t* next() { return m_buffer.data() + m_carried; }

    // Takes `count` bytes written at next(); a failed write is kept, and
    // nothing more is written after it.
    void take(std::size_t count)
    {
        m_total += count;
        const std::size_t available = m_carried + count;
        const std::size_t whole = available / 8 * 8;
        if (whole > 0) {
            std::uint8_t* data = m_buffer.data();
            desCipherInPlace(CipherDirection::Decrypt, m_options.mode, m_key, m_keySize, m_chain, data,
                             whole / 8);
            if (m_holding)
                write(m_held, 8);
            write(data, whole - 8);
            std::copy_n(data + whole - 8, 8, m_held);
            m_holding = true;
            std::copy(data + whole, data + available, data);
        }
        m_carried = available - whole;
    }

    std::uint64_t total() const { return m_total; }

    // The last block without its padding, taken off as the engine takes it
    // off the last block; false when it is not well formed.
    bool finish()
    {
        if (!m_holding)
            return true; // no ciphertext at all
        ByteVector last(m_held, m_held + 8);
        const WipedOnExit wipeLast(last);
        if (!removePaddingStrictly(m_options.scheme, last))
            return false;
        write(last.data(), last.size());
        return true;
    }

    const Outcome<>& written() const { return m_written; }

private:
    void write(const std::uint8_t* data, std::size_t size)
    {
        if (m_written.ok() && size > 0)
            m_written = m_writer.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

    const std::uint8_t* m_key;
    std::size_t m_keySize;
    CipherOptions m_options;
    FileWriter& m_writer;
    WipedBuffer m_buffer;
    std::uint8_t m_chain[8];
    std::uint8_t m_held[8] = {};
    bool m_holding = false;
    std::size_t m_carried = 0;
    std::uint64_t m_total = 0;
    Outcome<> m_written;
};

} // namespace

Outcome<> decryptFileInPieces(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv,
                              const QString& inPath, const QString& outPath, const CipherOptions& options)
{
    constexpr std::size_t pieceSize = 2 << 20; // of text, 1.5 MiB once decoded
    FileReader reader(inPath);
    if (const Outcome<> opened = reader.open(); !opened.ok())
        return opened;
    // An output that cannot be written is told only when the ciphertext is
    // sound, as when the whole file is read first.
    FileWriter writer(outPath);
    const Outcome<> opened = writer.open();
    PlaintextWriter plaintext(key, keySize, iv, options, writer, (pieceSize / 4 + 1) * 3);

    Base64StrictDecoder decoder;
    Outcome<> textFailure;
    const auto decode = [&](const char* text, std::size_t size) {
        if (textFailure.ok() && size > 0)
            plaintext.take(decoder.feed(reinterpret_cast<const std::uint8_t*>(text), size, plaintext.next()));
    };
    // White space is held back until more text follows: at the end it is
    // trimmed. What the decoder makes of it depends only on where the first
    // character that is no line break stands, so a run is held as a count.
    std::uint64_t heldSpace = 0;
    std::uint64_t heldFirstOther = 0; // where in the run, or heldSpace for none
    const auto decodeHeldSpace = [&] {
        static constexpr char lineBreaks[] = "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n";
        for (std::uint64_t done = 0; done < heldSpace && textFailure.ok();) {
            const char* run = done == heldFirstOther ? " " : lineBreaks;
            const std::uint64_t upTo = done < heldFirstOther ? heldFirstOther : heldSpace;
            const auto size = static_cast<std::size_t>(
                std::min<std::uint64_t>(done == heldFirstOther ? 1 : upTo - done, sizeof lineBreaks - 1));
            decode(run, size);
            done += size;
        }
        heldSpace = 0;
        heldFirstOther = 0;
    };
    char head[10];
    std::size_t headSize = 0;
    bool started = false;
    bool first = true;

    std::vector<char> piece(pieceSize);
    for (;;) {
        const Outcome<qint64> read = reader.read(piece.data(), static_cast<qint64>(pieceSize));
        if (!read.ok())
            return Outcome<>::failed(read.status, read.detail);
        const char* text = piece.data();
        auto size = static_cast<std::size_t>(read.value);
        if (size == 0)
            break;
        // OpenSSL's binary passphrase form, which no Base64 text begins with.
        if (first && size >= 8 && std::memcmp(text, "Salted__", 8) == 0)
            textFailure = Outcome<>::failed(Status::PassphraseFormat);
        if (first && size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
            text += 3;
            size -= 3;
        }
        first = false;
        std::size_t i = 0;
        if (!started) {
            while (i < size && isSpace(text[i]))
                ++i;
            started = i < size;
        }
        for (std::size_t j = i; started && headSize < sizeof head && j < size; ++j)
            head[headSize++] = text[j];
        if (headSize == sizeof head && textFailure.ok() && hasPassphraseMarker(head, headSize))
            textFailure = Outcome<>::failed(Status::PassphraseFormat);
        // Runs of text go to the decoder, runs of white space are held.
        while (i < size && textFailure.ok()) {
            std::size_t end = i;
            while (end < size && !isSpace(text[end]))
                ++end;
            if (end > i) {
                decodeHeldSpace();
                decode(text + i, end - i);
            }
            for (i = end; i < size && isSpace(text[i]); ++i, ++heldSpace) {
                if (heldFirstOther == heldSpace && isLineBreak(text[i]))
                    ++heldFirstOther;
            }
        }
    }

    if (textFailure.ok()) {
        std::size_t closing = 0;
        const Base64Decoding decoding = decoder.finish(plaintext.next(), closing);
        textFailure = base64Failure(decoding);
        if (textFailure.ok()) {
            plaintext.take(closing);
            textFailure = wholeBlocks(plaintext.total());
        }
        if (textFailure.ok() && !plaintext.finish())
            textFailure = Outcome<>::failed(Status::BadPadding);
    }
    if (!textFailure.ok())
        return textFailure;
    if (!opened.ok())
        return opened;
    if (!plaintext.written().ok())
        return plaintext.written();
    return writer.commit();
}

bool isStream(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

bool sameFile(const QString& first, const QString& second)
{
    if (first == second)
        return true;
    const QString canonical = QFileInfo(first).canonicalFilePath();
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseSensitive;
#endif
    return !canonical.isEmpty()
        && canonical.compare(QFileInfo(second).canonicalFilePath(), fileNameCase) == 0;
}

} // namespace textdes::steps
