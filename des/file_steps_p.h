// SPDX-License-Identifier: MIT

#pragma once

// The steps of the file operations, shared by the DES class and the
// reporting API.

#include "des/core/byte_vector.h"
#include "des/outcome_p.h"

#include <QByteArray>
#include <QString>

namespace textdes::steps {

// The whole file at `path`, read once to its end, which for a pipe, a FIFO
// or a device is where it ends. Fails with InputNotFound, InputIsFolder,
// InputNotPermitted, InputTooLarge (past what a byte array and the codec's
// 32-bit sizes hold) or InputReadError, the system's reason in the detail.
Outcome<QByteArray> readWholeFile(const QString& path);
// The same into a byte vector, for the engine.
Outcome<ByteVector> readWholeFileBytes(const QString& path);

// Writes `size` bytes to `path`. A regular or a new file is replaced only
// once all were written, so on any failure the old file stays whole; an
// existing file that is no regular file (a device, a FIFO, a terminal) is
// written directly and never replaced. Fails with OutputNotWritable.
Outcome<> writeWholeFile(const QString& path, const char* data, qint64 size);
Outcome<> writeWholeFile(const QString& path, const ByteVector& bytes);

// Whether two paths name one existing file, however they are spelt.
bool sameFile(const QString& first, const QString& second);

// Whether a file exists and is no regular file (a pipe, a FIFO, a device):
// one read to its end, never to be written back in place, where writing
// into the stream being read would wait for a reader without end.
bool isStream(const QString& path);

} // namespace textdes::steps
