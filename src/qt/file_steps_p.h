// SPDX-License-Identifier: MIT

#pragma once

// The steps of the file operations, shared by the DES class and the
// reporting API.

#include "core/cipher/cipher_types.h"
#include "core/memory/byte_vector.h"
#include "qt/outcome_p.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace textdes::steps {

// The whole file at `path`, read once to its end, which for a pipe, a FIFO
// or a device is where it ends. Fails with InputNotFound, InputIsFolder,
// InputNotPermitted, InputTooLarge (past what a byte array and the codec's
// 32-bit sizes hold) or InputReadError, the system's reason in the detail.
Outcome<QByteArray> readWholeFile(const QString& path);

// Writes `size` bytes to `path`. A regular or a new file is replaced only
// once all were written, so on any failure the old file stays whole; an
// existing file that is no regular file (a device, a FIFO, a terminal) is
// written directly and never replaced. Fails with OutputNotWritable.
Outcome<> writeWholeFile(const QString& path, const char* data, qint64 size);
Outcome<> writeWholeFile(const QString& path, const ByteVector& bytes);

// The file at `path` read piece by piece, as readWholeFile reads it whole: a
// regular file up to the size it had when opened, a pipe, a FIFO or a device
// to where it ends. Fails as readWholeFile fails, but no size is too large.
class FileReader {
public:
    explicit FileReader(const QString& path);
    Outcome<> open();
    // Up to `size` bytes, fewer only at the end, none past it.
    Outcome<qint64> read(char* data, qint64 size);
    // Before an output of the same name is renamed over the file, which
    // Windows refuses while it is open.
    void close() { m_file.close(); }

private:
    QString m_path;
    QFile m_file;
    qint64 m_left = -1; // what a regular file still holds; -1 read to the end
};

// An output written piece by piece, as writeWholeFile writes it at once: a
// regular or new file is replaced only by commit(), so a writer that goes
// without one leaves it as it was; an existing file that is no regular file
// is written as it stands. Fails with OutputNotWritable.
class FileWriter {
public:
    explicit FileWriter(const QString& path);
    Outcome<> open();
    Outcome<> write(const char* data, qint64 size);
    Outcome<> commit();

private:
    QString m_path;
    std::unique_ptr<QSaveFile> m_saveFile;
    std::unique_ptr<QFile> m_device;
};

// Encrypts the file at `inPath` into `outPath` in pieces, in memory that does
// not grow with the file, giving what the text steps give for its whole
// contents: the CBC chain carried from piece to piece, the Base64 text in
// groups that end on the pieces' borders, `header` (OpenSSL's "Salted__" and
// salt, whole blocks) before the ciphertext. No bytes give one block of
// padding when `emptyGivesPadding` (none without padding), else no text.
// Fails as FileReader and FileWriter fail, or with PlaintextNotWholeBlocks
// without padding, in that order as a whole reading would; the output is
// then as it was.
Outcome<> encryptFileInPieces(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv,
                              const QString& inPath, const QString& outPath, const CipherOptions& options,
                              bool emptyGivesPadding, const ByteVector& header = {});

// Decrypts the ciphertext file at `inPath` into `outPath` in pieces, in
// memory that does not grow with the file, reading it as the text steps read
// a whole ciphertext file's text strictly: a UTF-8 byte-order mark and white
// space around the text dropped, then decodeStrictly and decipherStrictly.
// What it reports is what they would for the whole file: an input that
// cannot be read, then what is wrong with the ciphertext (PassphraseFormat,
// NotBase64, NotWholeBlocks, BadPadding by `options`' padding), then an output that cannot be
// written (see FileWriter), which is then left as it was. The plaintext is
// written as it is deciphered, so `outPath` is to be no stream (isStream).
Outcome<> decryptFileInPieces(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv,
                              const QString& inPath, const QString& outPath, const CipherOptions& options);

// Whether two paths name one existing file, however they are spelt.
bool sameFile(const QString& first, const QString& second);

// Whether a file exists and is no regular file (a pipe, a FIFO, a device):
// one read to its end, never to be written back in place, where writing
// into the stream being read would wait for a reader without end.
bool isStream(const QString& path);

} // namespace textdes::steps
