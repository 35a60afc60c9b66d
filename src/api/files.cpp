// SPDX-License-Identifier: MIT

#include <textdes/textdes.h>

#include "api/conversions_p.h"
#include "api/key_access_p.h"
#include "api/results_p.h"
#include "core/memory/byte_vector.h"
#include "core/memory/secure_zero.h"
#include "qt/decryption_p.h"
#include "qt/encryption_p.h"
#include "qt/file_io_p.h"
#include "qt/messages_p.h"
#include "qt/paths_p.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

namespace textdes {

namespace {

FileResult withSide(FileResult result, Side side)
{
    result.side = side;
    return result;
}

// A file step's failure in words that name the file at fault.
FileResult reported(const Outcome<>& outcome, const QString& inPath, const QString& outPath)
{
    switch (outcome.side) {
    case Side::Input:
        return withSide(failure<FileResult>(outcome.status,
                                            Messages::tr("cannot read %1: %2").arg(inPath, outcome.detail)),
                        Side::Input);
    case Side::Output:
        return withSide(failure<FileResult>(outcome.status,
                                            Messages::tr("cannot write %1: %2").arg(outPath, outcome.detail)),
                        Side::Output);
    case Side::None:
        break;
    }
    if (outcome.status == Status::PlaintextNotWholeBlocks)
        return failure<FileResult>(outcome.status,
                                   Messages::tr("cannot encrypt %1: %2: %3")
                                       .arg(inPath, statusText(outcome.status), outcome.detail));
    if (outcome.status == Status::Cancelled)
        return failure<FileResult>(outcome.status, statusText(outcome.status));
    return failure<FileResult>(outcome);
}

// An empty path names no file. The file steps refuse it too, but say
// "cannot read" of nothing.
FileResult noFileName(Side side)
{
    const bool input = side == Side::Input;
    return withSide(failure<FileResult>(input ? Status::InputNotFound : Status::OutputNotWritable,
                                        input ? Messages::tr("no file name given for the input")
                                              : Messages::tr("no file name given for the output")),
                    side);
}

FileResult outputIsInput(const QString& outPath, const QString& inPath)
{
    return withSide(
        failure<FileResult>(Status::OutputIsInput,
                            Messages::tr("cannot write %1: it is the input file %2").arg(outPath, inPath)),
        Side::Output);
}

// A device's name in messages: a file's, or what it is.
QString nameOf(const QIODevice& device, const QString& otherwise)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file != nullptr && !file->fileName().isEmpty() ? file->fileName() : otherwise;
}

// What a ciphertext is deciphered with: the key's bytes, or a
// passphrase's derived from the salt the ciphertext begins with.
DecryptionKey decryptionKey(const Key& key, const KeyAccess& access, ChainMode mode)
{
    DecryptionKey chosen;
    chosen.fixed = {access.keyBytes.data(), access.keyBytes.size(), access.ivBytes.data()};
    if (KeyAccess::salted(key)) {
        chosen.fromSalt = [&key, mode](const ByteVector& salt, ByteVector& keyBytes, ByteVector& ivBytes) {
            const KeyAccess derived(key, salt, mode);
            keyBytes = derived.keyBytes;
            ivBytes = derived.ivBytes;
        };
    }
    return chosen;
}

// Encrypts from a source into a sink, a passphrase's salt before the text.
Outcome<> encryptedInPieces(const Key& key, Source& in, Sink& out, const Options& options,
                            const FileOptions& fileOptions)
{
    const CipherOptions chosen = cipherOptions(options);
    ByteVector salt;
    ByteVector header;
    saltedHeader(key, salt, header);
    const KeyAccess access(key, salt, chosen.mode);
    return encryptInPieces({access.keyBytes.data(), access.keyBytes.size(), access.ivBytes.data()}, in, out,
                           chosen, PaddingRule::Checked, header, fileOptions.progress,
                           textEncoding(options.encoding));
}

Outcome<> decryptedInPieces(const Key& key, Source& in, Sink& out, const Options& options,
                            const FileOptions& fileOptions)
{
    const CipherOptions chosen = cipherOptions(options);
    const KeyAccess access(key, {}, chosen.mode);
    return decryptInPieces(decryptionKey(key, access, chosen.mode), in, out, chosen, fileOptions.progress,
                           textEncoding(options.encoding), decryptionThreads(fileOptions.threads));
}

using Step = Outcome<> (*)(const Key&, Source&, Sink&, const Options&, const FileOptions&);

// A file operation: the input opened, then the output. An output that
// cannot be opened is told once the input has been read through, as a
// reading of the whole input first would tell it; one that the rules
// refuse (a dangling link, other names) at once. The save file replaces
// the output only once the step succeeded; in place, the input is closed
// first, which Windows asks. Into a device or a held descriptor, a
// decryption is checked whole before any plaintext goes out.
FileResult fileOperation(Step step, const Key& key, const QString& inPath, const QString& outPath,
                         const Options& options, const FileOptions& fileOptions, bool checkedFirst)
{
    FileReader reader(inPath);
    if (const Outcome<> opened = reader.open(); !opened.ok())
        return reported(opened, inPath, outPath);
    FileWriter writer(outPath, {fileOptions.links, inPath});
    const Outcome<> opened = writer.open();
    if (!opened.ok() && opened.status != Status::OutputNotWritable)
        return reported(opened, inPath, outPath);
    if (opened.ok() && checkedFirst && !writer.replaces()) {
        MemorySink plaintext(reader.size());
        if (const Outcome<> done = step(key, reader, plaintext, options, fileOptions); !done.ok())
            return reported(done, inPath, outPath);
        QByteArray bytes = plaintext.take();
        const WipedOnExit wipeBytes(bytes);
        if (const Outcome<> written = writer.write(bytes.constData(), bytes.size()); !written.ok())
            return reported(written, inPath, outPath);
        return {};
    }
    DiscardingSink nowhere;
    Sink& sink = opened.ok() ? static_cast<Sink&>(writer) : nowhere;
    if (const Outcome<> done = step(key, reader, sink, options, fileOptions); !done.ok())
        return reported(done, inPath, outPath);
    if (!opened.ok())
        return reported(opened, inPath, outPath);
    reader.close();
    if (const Outcome<> committed = writer.commit(); !committed.ok())
        return reported(committed, inPath, outPath);
    return {};
}

// A stream operation on the caller's devices, whose file buffer is
// flushed at the end so that its failure is told.
FileResult streamOperation(Step step, const Key& key, QIODevice& in, QIODevice& out, const Options& options,
                           const FileOptions& fileOptions)
{
    if (key.status() != Status::Ok)
        return keyFailure<FileResult>(key);
    const QString inName = nameOf(in, Messages::tr("the input"));
    const QString outName = nameOf(out, Messages::tr("the output"));
    DeviceReader reader(in);
    DeviceWriter writer(out);
    if (const Outcome<> done = step(key, reader, writer, options, fileOptions); !done.ok())
        return reported(done, inName, outName);
    if (const Outcome<> flushed = writer.flush(); !flushed.ok())
        return reported(flushed, inName, outName);
    return {};
}

// A file operation from one path to another, once the key and both paths
// are known to be usable and to name two files.
FileResult betweenPaths(Step step, const Key& key, const QString& inPath, const QString& outPath,
                        const Options& options, const FileOptions& fileOptions, bool decrypting)
{
    if (key.status() != Status::Ok)
        return keyFailure<FileResult>(key);
    if (inPath.isEmpty())
        return noFileName(Side::Input);
    if (outPath.isEmpty())
        return noFileName(Side::Output);
    if (sameFile(inPath, outPath))
        return outputIsInput(outPath, inPath);
    return fileOperation(step, key, inPath, outPath, options, fileOptions, decrypting);
}

} // namespace

FileResult encryptFile(const Key& key, const QString& inPath, const QString& outPath, const Options& options,
                       const FileOptions& fileOptions)
{
    return betweenPaths(encryptedInPieces, key, inPath, outPath, options, fileOptions, false);
}

FileResult encryptFile(const Key& key, const QString& path, const Options& options,
                       const FileOptions& fileOptions)
{
    if (key.status() != Status::Ok)
        return keyFailure<FileResult>(key);
    if (path.isEmpty())
        return noFileName(Side::Input);
    if (isStream(path) || heldDescriptor(path))
        return withSide(
            failure<FileResult>(Status::OutputIsInput,
                                Messages::tr("cannot write %1 in place: it is no regular file").arg(path)),
            Side::Output);
    return fileOperation(encryptedInPieces, key, path, path, options, fileOptions, false);
}

FileResult decryptFile(const Key& key, const QString& inPath, const QString& outPath, const Options& options,
                       const FileOptions& fileOptions)
{
    return betweenPaths(decryptedInPieces, key, inPath, outPath, options, fileOptions, true);
}

BytesResult decryptFile(const Key& key, const QString& inPath, const Options& options,
                        const FileOptions& fileOptions)
{
    if (key.status() != Status::Ok)
        return keyFailure<BytesResult>(key);
    if (inPath.isEmpty())
        return failure<BytesResult>(noFileName(Side::Input));
    FileReader reader(inPath);
    if (const Outcome<> opened = reader.open(); !opened.ok())
        return failure<BytesResult>(reported(opened, inPath, QString()));
    if (reader.size() > maximumInMemory)
        return failure<BytesResult>(reported(
            Outcome<>::inputFailed(Status::InputTooLarge, Messages::tr("too large to hold in memory")),
            inPath, QString()));
    MemorySink plaintext(reader.size());
    if (const Outcome<> done = decryptedInPieces(key, reader, plaintext, options, fileOptions); !done.ok())
        return failure<BytesResult>(reported(done, inPath, QString()));
    return {plaintext.take(), Status::Ok, QString()};
}

FileResult encryptStream(const Key& key, QIODevice& in, QIODevice& out, const Options& options,
                         const FileOptions& fileOptions)
{
    return streamOperation(encryptedInPieces, key, in, out, options, fileOptions);
}

FileResult decryptStream(const Key& key, QIODevice& in, QIODevice& out, const Options& options,
                         const FileOptions& fileOptions)
{
    return streamOperation(decryptedInPieces, key, in, out, options, fileOptions);
}

} // namespace textdes
