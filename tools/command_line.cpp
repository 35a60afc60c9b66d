// SPDX-License-Identifier: MIT
#include "command_line.h"

#include "near_miss.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace tool {

// A stray byte was kept as an unpaired surrogate, which is not well-formed UTF-16, so the check
// works on the decoded string.
bool CommandLine::isUtf8(const QString& value)
{
    return isWellFormed(value);
}

CommandLine commandLine(int argc, char* argv[])
{
    CommandLine line;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    // Needs the QCoreApplication object to exist already.
    line.arguments = QCoreApplication::arguments();
#else
    // Starts at 0, as Qt's parser takes the first entry for the program's name.
    for (int i = 0; i < argc; ++i)
        line.arguments << withEscapedBytes(QByteArray(argv[i]));
#endif
    return line;
}

std::optional<QByteArray> environmentVariable(const char* name)
{
    // A variable set to nothing gives an empty value, not nullopt.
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
    // An option that was not given yields its default values, if it has some.
    const QStringList values = parser.values(option);
    if (values.size() > 1)
        usageError(QStringLiteral("--%1 is given twice").arg(nameOf(option)));
    return values.isEmpty() ? std::nullopt : std::optional<QString>(values.front());
}

void parse(QCommandLineParser& parser, const CommandLine& line, const QList<QCommandLineOption>& options)
{
    if (parser.parse(line.arguments))
        return;
    // Named as typed, dashes and all, where Qt names it without them.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        // Only long names are guessed at: one letter is too little to go on.
        QStringList longNames;
        for (const QCommandLineOption& option : options) {
            for (const QString& name : option.names()) {
                if (name.size() > 1)
                    longNames << name;
            }
        }
        for (const QString& argument : line.arguments.mid(1)) {
            if (argument == QLatin1String("--"))
                break;
            const QString typed = argument.section(QLatin1Char('='), 0, 0);
            if (typed.size() > 1 && typed.startsWith(QLatin1Char('-'))
                && typed.mid(typed.startsWith(QLatin1String("--")) ? 2 : 1) == unknown.front()) {
                const std::optional<QString> meant = nearMiss(unknown.front(), longNames);
                usageError(
                    QStringLiteral("unknown option '%1'%2")
                        .arg(typed, meant ? QStringLiteral("; did you mean --%1?").arg(*meant) : QString()));
            }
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
    // Replaces by position, so the same path elsewhere in the text stays; a usage line of another
    // form is left alone.
    if (text.startsWith(usage + startedAs))
        text.replace(usage.size(), startedAs.size(), programName());
    return text;
}

} // namespace tool
