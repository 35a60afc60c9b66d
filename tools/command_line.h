// SPDX-License-Identifier: MIT
//
// The command line as the user typed it, the environment's variables as
// bytes, and the helpers for options given at most once.
#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

#include "failure.h"
#include "utf8.h"

namespace tool {

// The arguments as text. A byte that is no part of well-formed UTF-8 is kept
// as the unpaired surrogate U+DC80 to U+DCFF (Python's "surrogateescape"),
// where Qt's decoding would pass U+FFFD on silently: such a value is refused
// where text is needed, and a message shows the byte as \xHH. Windows hands
// Qt the command line as UTF-16, so there is no such byte there.
struct CommandLine {
    QStringList arguments;

    static bool isUtf8(const QString& value);
};

CommandLine commandLine(int argc, char* argv[]);

// A variable's value as bytes, to be checked as UTF-8 like the arguments.
std::optional<QByteArray> environmentVariable(const char* name);

QString nameOf(const QCommandLineOption& option);

// The value of an option given at most once.
std::optional<QString> single(const QCommandLineParser& parser, const QCommandLineOption& option);

// The value among names that an option's text names.
template <typename Value, std::size_t N>
Value oneOf(const QString& given, const QCommandLineOption& option, const char* const (&names)[N],
            const Value (&values)[N])
{
    QStringList known;
    for (std::size_t i = 0; i < N; ++i) {
        if (given == QLatin1String(names[i]))
            return values[i];
        known << QString::fromLatin1(names[i]);
    }
    usageError(QStringLiteral("--%1 takes %2, not \"%3\"")
                   .arg(nameOf(option), known.join(QStringLiteral("|")), given));
}

// Parses the line into the parser, whose options are set already; a usage
// error for what Qt refuses.
void parse(QCommandLineParser& parser, const CommandLine& line);

// Qt's help, its usage line naming the program as it is called.
QString helpText(const QCommandLineParser& parser, const QString& startedAs);

} // namespace tool
