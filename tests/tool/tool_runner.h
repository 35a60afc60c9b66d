// SPDX-License-Identifier: MIT

#pragma once

// The textdes tool run as a process by every tool test: its path and name,
// the key and IV most rows use, its messages as it words them, and the
// runs themselves with only our variables set.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace textdes::testing {

// Inline, so that the tables of every test file, made before main, find
// them made.
inline const QString tool = QStringLiteral(TEXTDES_TOOL);
inline const std::string name = TEXTDES_TOOL_NAME;
inline const std::vector<std::string> keyAndIv = {"TEXTDES_KEY=8bytekey", "TEXTDES_IV=initvect"};
inline const std::string keyHex = "38627974656b6579"; // "8bytekey"
inline const std::string ivHex = "696e697476656374";  // "initvect"

// One line on standard error, and the same for a usage error.
std::string said(const std::string& message);
std::string usage(const std::string& message);
std::string warning(const std::string& message);

struct Result {
    QByteArray out;
    QByteArray err;
    // -1 when ended by a signal, not finished in time or not started (err
    // then holds QProcess's reason, and the test has failed).
    int status = -1;
};

QProcessEnvironment environmentWith(const std::vector<std::string>& variables);

// What a started process gave once it has finished.
Result finished(QProcess& process);

// Runs a program with only the given variables of ours set, in a UTF-8 locale.
Result run(const QString& program, const QStringList& arguments, const std::vector<std::string>& variables,
           const QByteArray& input = {}, const QString& outputFile = {});

Result runTool(const QStringList& arguments, const std::vector<std::string>& variables,
               const QByteArray& input = {}, const QString& outputFile = {});

// The same random bytes on every run.
QByteArray randomBytes(int size);

// Options written as one string, split at its spaces.
QStringList words(const std::string& text);

} // namespace textdes::testing
