// SPDX-License-Identifier: MIT
//
// How the tool ends and what it says: one line on standard error, the
// program's name first, and the exit status.
#pragma once

#include <QString>

namespace tool {

enum ExitStatus { Success = 0, Failure = 1, UsageError = 2 };

// Ends the program: main prints the message on one line and exits with the
// status. Thrown so that every object on the way out is destroyed.
struct Stop {
    ExitStatus status;
    QString message;
};

QString programName();

[[noreturn]] void fail(const QString& message);
[[noreturn]] void usageError(const QString& message);

// The message on one line: control characters, line and paragraph
// separators and lone surrogates escaped (\n, \t, \r, \xHH, \uHHHH); an
// argument's byte that is not UTF-8 (U+DC80 to U+DCFF, see CommandLine) is
// shown as the byte, \xHH.
QString oneLine(const QString& message);

void printError(const QString& message);
void warn(const QString& message);

} // namespace tool
