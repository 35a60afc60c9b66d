// SPDX-License-Identifier: MIT
//
// The command line as the user typed it, the environment's variables as
// bytes, and the helpers for options given at most once.
#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

#include "api/option_spellings.h"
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

// The value whose spelling an option's text is; otherwise a usage error that
// lists the spellings.
template <typename Value>
Value oneOf(const QString& given, const QCommandLineOption& option, const textdes::Spelling<Value>* spellings,
            std::size_t count)
{
    QStringList known;
    for (std::size_t i = 0; i < count; ++i) {
        if (given == QLatin1String(spellings[i].spelling))
            return spellings[i].value;
        known << QString::fromLatin1(spellings[i].spelling);
    }
    usageError(QStringLiteral("--%1 takes %2, not \"%3\"")
                   .arg(nameOf(option), known.join(QStringLiteral("|")), given));
}

template <typename Value, std::size_t N>
Value oneOf(const QString& given, const QCommandLineOption& option,
            const textdes::Spelling<Value> (&spellings)[N])
{
    return oneOf(given, option, spellings, N);
}

// Parses the line into the parser, whose options are set already; a usage
// error for what Qt refuses, with the option meant where a name is mistyped.
void parse(QCommandLineParser& parser, const CommandLine& line, const QList<QCommandLineOption>& options);

// Qt's help, its usage line naming the program as it is called.
QString helpText(const QCommandLineParser& parser, const QString& startedAs);

} // namespace tool
