// SPDX-License-Identifier: MIT
#include "standard_streams.h"

#include "failure.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace tool {

QByteArray readStandardInput()
{
#ifdef Q_OS_WIN
    // QFile on the C stream of a pipe fails there (its position is out of
    // range), so the stream is read as it is, in binary mode.
    QByteArray bytes;
    char piece[65536];
    std::size_t count = 0;
    while ((count = std::fread(piece, 1, sizeof piece, stdin)) > 0)
        bytes.append(piece, static_cast<int>(count));
    if (std::ferror(stdin) != 0)
        fail(QStringLiteral("cannot read standard input: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return bytes;
#else
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read standard input: %1").arg(input.errorString()));
    QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError)
        fail(QStringLiteral("cannot read standard input: %1").arg(input.errorString()));
    return bytes;
#endif
}

void writeStandardOutput(const QByteArray& bytes)
{
    QFile output;
    if (!output.open(stdout, QIODevice::WriteOnly) || output.write(bytes) != bytes.size() || !output.flush())
        fail(QStringLiteral("cannot write standard output: %1").arg(output.errorString()));
}

} // namespace tool
