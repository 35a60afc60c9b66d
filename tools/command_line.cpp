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

namespace {

bool isContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence at bytes[at] (RFC 3629: no
// overlong forms, no surrogates, nothing past U+10FFFF), or 0.
int sequenceLength(const QByteArray& bytes, int at)
{
    const auto byte
        = [&](int i) { return at + i < bytes.size() ? static_cast<unsigned char>(bytes[at + i]) : 0; };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return isContinuation(byte(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return isContinuation(byte(1), low, high) && isContinuation(byte(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return isContinuation(byte(1), low, high) && isContinuation(byte(2)) && isContinuation(byte(3)) ? 4
                                                                                                        : 0;
    }
    return 0;
}

QString withEscapedBytes(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (int at = 0; at < bytes.size();) {
        const int length = sequenceLength(bytes, at);
        if (length == 0) {
            text += QChar(0xDC00 + static_cast<unsigned char>(bytes[at]));
            ++at;
            continue;
        }
        // One sequence at a time, so that a leading byte-order mark stays a character.
        text += QString::fromUtf8(bytes.constData() + at, length);
        at += length;
    }
    return text;
}

} // namespace

bool CommandLine::isUtf8(const QString& value)
{
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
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
    for (int i = 0; i < argc; ++i)
        line.arguments << withEscapedBytes(QByteArray(argv[i]));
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
    // Named as typed, dashes and all, where Qt names it without them.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        for (const QString& argument : line.arguments.mid(1)) {
            if (argument == QLatin1String("--"))
                break;
            const QString typed = argument.section(QLatin1Char('='), 0, 0);
            if (typed.size() > 1 && typed.startsWith(QLatin1Char('-'))
                && typed.mid(typed.startsWith(QLatin1String("--")) ? 2 : 1) == unknown.front())
                usageError(QStringLiteral("unknown option '%1'").arg(typed));
        }
    }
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
