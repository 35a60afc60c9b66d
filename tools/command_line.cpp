// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace tool {

// Valid UTF-8 alone comes back unchanged from a round trip through QString,
// which replaces anything else; a leading byte-order mark, which fromUtf8
// drops, is kept as a character.
std::optional<QString> utf8Text(const QByteArray& bytes)
{
    const bool byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    const int start = byteOrderMark ? 3 : 0;
    const QByteArray body = QByteArray::fromRawData(bytes.constData() + start, bytes.size() - start);
    QString text = QString::fromUtf8(body.constData(), body.size());
    if (text.toUtf8() != body)
        return std::nullopt;
    if (byteOrderMark)
        text.prepend(QChar(0xFEFF));
    return text;
}

bool CommandLine::isUtf8(const QString& value) const
{
    for (const QString& argument : notUtf8) {
        if (argument == value || argument.endsWith(QLatin1Char('=') + value))
            return false;
    }
    return true;
}

CommandLine commandLine(int argc, char* argv[])
{
    CommandLine line;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    line.arguments = QCoreApplication::arguments();
#else
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        if (const std::optional<QString> text = utf8Text(bytes)) {
            line.arguments << *text;
        } else {
            line.arguments << QString::fromUtf8(bytes);
            line.notUtf8 << line.arguments.back();
        }
    }
#endif
    return line;
}

std::optional<QByteArray> environmentVariable(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
#ifdef Q_OS_WIN
    return qEnvironmentVariable(name).toUtf8();
#else
    return qgetenv(name);
#endif
}

QString nameOf(const QCommandLineOption& option)
{
    return option.names().constFirst();
}

std::optional<QString> single(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    const QStringList values = parser.values(option);
    if (values.size() > 1)
        usageError(QStringLiteral("--%1 is given twice").arg(nameOf(option)));
    return values.isEmpty() ? std::nullopt : std::optional<QString>(values.front());
}

void parse(QCommandLineParser& parser, const CommandLine& line)
{
    if (parser.parse(line.arguments))
        return;
    // Qt's messages begin with a capital and end with a full stop; ours do not.
    QString error = parser.errorText();
    if (error.endsWith(QLatin1Char('.')))
        error.chop(1);
    if (!error.isEmpty())
        error[0] = error[0].toLower();
    usageError(error);
}

// Qt's usage line names the program by the path it was started with.
QString helpText(const QCommandLineParser& parser, const QString& startedAs)
{
    QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    if (text.startsWith(usage + startedAs))
        text.replace(usage.size(), startedAs.size(), programName());
    return text;
}

} // namespace tool
