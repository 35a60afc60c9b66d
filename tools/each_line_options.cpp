// SPDX-License-Identifier: MIT
#include "each_line.h"

#include "failure.h"

#include <optional>

namespace tool {

namespace {

// Turns the --each-line options into an EachLine, or ends the command with an error. Without the
// flag, eachLineOf refuses --in and --out and returns with wanted false. With it, the command is
// checked first, fileOf settles both names, and any argument is then compared with the input
// found. Errors leave by a throw, so an EachLine that is returned has passed these checks.
const QString standard = QStringLiteral("-");

// A file name as given; "-" and no name are the standard stream.
QString fileOf(const QCommandLineParser& parser, const CommandLine& line, const QCommandLineOption& option)
{
    const std::optional<QString> name = single(parser, option);
    // No value means the option was not given; a name given but empty goes on to its own error
    // below.
    if (!name)
        return standard;
    if (!line.isUtf8(*name))
        usageError(QStringLiteral("file names must be UTF-8"));
    if (name->isEmpty())
        fail(QStringLiteral("no file name given for --%1").arg(nameOf(option)));
    return *name;
}

} // namespace

EachLine eachLineOf(const QCommandLineParser& parser, const CommandLine& line, const EachLineOptions& options,
                    const QCommandLineOption& in, const QString& command, const QStringList& arguments)
{
    const bool textCommand = command == QLatin1String("encrypt") || command == QLatin1String("decrypt");
    EachLine lines;
    lines.wanted = parser.isSet(options.eachLine);
    // The command is not looked at in this branch, so a call for identify with --in would end in
    // the usage error too.
    if (!lines.wanted) {
        if (parser.isSet(in))
            usageError(QStringLiteral("--in is identify's, and --each-line's: encrypt-file and decrypt-file "
                                      "take IN as an argument"));
        if (parser.isSet(options.out))
            usageError(
                QStringLiteral("--out goes with --each-line: encrypt-file and decrypt-file take OUT as "
                               "an argument, and encrypt and decrypt print to standard output"));
        return lines;
    }
    if (!textCommand)
        usageError(
            QStringLiteral("--each-line is encrypt's and decrypt's: %1 takes a file whole").arg(command));
    lines.in = fileOf(parser, line, in);
    lines.out = fileOf(parser, line, options.out);
    if (!arguments.isEmpty() && arguments.front() != standard)
        usageError(QStringLiteral("--each-line reads its lines from standard input or --in FILE, not from "
                                  "an argument"));
    // Only "-" gets this far as an argument. Beside --in FILE it names a second input; beside
    // "--in -" both name standard input, which passes.
    if (!arguments.isEmpty() && lines.in != standard)
        usageError(QStringLiteral("give the input once: as \"-\" or with --in FILE"));
    return lines;
}

} // namespace tool
