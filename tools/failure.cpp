// SPDX-License-Identifier: MIT
#include "failure.h"

#include <QCoreApplication>

#include <cstdio>

namespace tool {

QString programName()
{
    return QCoreApplication::applicationName();
}

void fail(const QString& message)
{
    throw Stop{Failure, message};
}

void usageError(const QString& message)
{
    throw Stop{UsageError, QStringLiteral("%1 (see %2 --help)").arg(message, programName())};
}

void printError(const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", programName().toLocal8Bit().constData(),
                 message.toLocal8Bit().constData());
}

void warn(const QString& message)
{
    printError(QStringLiteral("warning: ") + message);
}

} // namespace tool
