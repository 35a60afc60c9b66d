// SPDX-License-Identifier: MIT
//
// encrypt --each-line and decrypt --each-line: each line of the input is a
// text of its own, and the output has one result a line, in order.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include "command_line.h"

namespace tool {

struct EachLineOptions {
    QCommandLineOption eachLine{
        QStringLiteral("each-line"),
        QStringLiteral("encrypt, decrypt: each line of the input is a text of its own; prints one result a "
                       "line, in order, with that line's line end.")};
    QCommandLineOption out{
        QStringLiteral("out"),
        QStringLiteral("encrypt, decrypt --each-line: writes FILE, replaced only once whole."),
        QStringLiteral("FILE")};
};

// Where the lines come from and go to; "-" is standard input or output.
struct EachLine {
    bool wanted = false;
    QString in;
    QString out;
};

// The lines asked for, checked against the command and its other options:
// a usage error for --each-line outside encrypt and decrypt, a TEXT argument
// beside it, or --in and --out without it. `in` is identify's --in, which
// --each-line shares.
EachLine eachLineOf(const QCommandLineParser& parser, const CommandLine& line, const EachLineOptions& options,
                    const QCommandLineOption& in, const QString& command, const QStringList& arguments);

} // namespace tool
