// SPDX-License-Identifier: MIT
#include "failure.h"

#include "console.h"

#include <QCoreApplication>

#include <cstdio>

namespace tool {

QString programName()
{
    return QCoreApplication::applicationName();
}

// Throws rather than calling exit, so callers can use it wherever a value is expected without
// returning one.
void fail(const QString& message)
{
    throw Stop{Failure, message};
}

void usageError(const QString& message)
{
    throw Stop{UsageError, QStringLiteral("%1 (see %2 --help)").arg(message, programName())};
}

QString oneLine(const QString& message)
{
    QString line;
    line.reserve(message.size());
    const auto hex = [](unsigned value, int digits) {
        return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
    };
    for (int i = 0; i < message.size(); ++i) {
        const QChar c = message[i];
        const unsigned code = c.unicode();
        // A whole pair is copied and the index moved past its second half. This test comes first,
        // as the later ones would escape each half alone.
        if (c.isHighSurrogate() && i + 1 < message.size() && message[i + 1].isLowSurrogate()) {
            line += c;
            line += message[++i];
        } else if (code == '\n') {
            line += QLatin1String("\\n");
        } else if (code == '\r') {
            line += QLatin1String("\\r");
        } else if (code == '\t') {
            line += QLatin1String("\\t");
        } else if (code < 0x20 || code == 0x7F) {
            // The escape character, 27, becomes \x1b, so a message cannot steer the terminal.
            line += QLatin1String("\\x") + hex(code, 2);
        } else if (code >= 0xDC80 && code <= 0xDCFF) {
            line += QLatin1String("\\x") + hex(code - 0xDC00, 2);
        } else if ((code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029 || c.isSurrogate()) {
            line += QLatin1String("\\u") + hex(code, 4);
        } else {
            line += c;
        }
    }
    return line;
}

// UTF-8 into a file or a pipe, as standard output is; text onto a console.
void printError(const QString& message)
{
    // The line break is added after oneLine, which would have escaped it.
    const QByteArray line
        = (programName() + QLatin1String(": ") + oneLine(message) + QLatin1Char('\n')).toUtf8();
    const auto size = static_cast<std::size_t>(line.size());
    // Only None leads to fwrite. After Failed a part may already be on the console, and the
    // message is not written a second time.
    if (writeConsole(stderr, line.constData(), size) == Console::None)
        std::fwrite(line.constData(), 1, size, stderr);
}

void warn(const QString& message)
{
    printError(QStringLiteral("warning: ") + message);
}

} // namespace tool
