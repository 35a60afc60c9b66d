// SPDX-License-Identifier: MIT
//
// identify: which dialect a ciphertext is in, given its key or passphrase,
// as a table of the candidates and the command that decrypts with the best,
// or as JSON.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include "command_line.h"
#include "secrets.h"

namespace tool {

struct IdentifyOptions {
    QCommandLineOption all{QStringLiteral("all"),
                           QStringLiteral("identify: lists every candidate with well-formed padding.")};
    QCommandLineOption noPbkdf2{
        QStringLiteral("no-pbkdf2"),
        QStringLiteral("identify: tries no PBKDF2 for a passphrase (it costs the most).")};
    QCommandLineOption budget{QStringLiteral("budget"),
                              QStringLiteral("identify: tries no new derivation after MS milliseconds."),
                              QStringLiteral("MS")};
    QCommandLineOption in{QStringLiteral("in"),
                          QStringLiteral("identify: reads the ciphertext from FILE; encrypt, decrypt "
                                         "--each-line: reads the lines from FILE."),
                          QStringLiteral("FILE")};
    QCommandLineOption json{QStringLiteral("json"),
                            QStringLiteral("identify: prints the candidates as JSON, for scripts.")};
};

// Exit statuses of identify besides Success and Failure: two or more best
// candidates are equally good.
constexpr int tie = 3;

int identifyCommand(const QCommandLineParser& parser, const CommandLine& line, const KeyOptions& keys,
                    const IdentifyOptions& options, const QStringList& arguments);

} // namespace tool
