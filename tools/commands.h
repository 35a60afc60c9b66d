// SPDX-License-Identifier: MIT
//
// The four commands' table, on the library's reporting API: what a command
// is run with, its name and arguments, and --help's description.
#pragma once

#include <textdes/textdes.h>

#include <QString>
#include <QStringList>

#include "command_line.h"
#include "console.h"
#include "each_line.h"

namespace tool {

// What a command is run with.
struct Invocation {
    const textdes::Key& key;
    bool fromPassphrase;    // for the message of a bad decrypt,
    QString badDecryptNote; // and what else it may come of
    textdes::Options options;
    const CommandLine& line;
    QStringList arguments;
    bool progress;               // a progress display wanted
    bool replaceLinks;           // an OUT with other names replaced all the same
    InputEncoding inputEncoding; // of text on standard input
    EachLine eachLine;           // the input's lines each a text of its own
    int threads = 0;             // a decryption's, as FileOptions::threads
};

struct Command {
    const char* name;
    int minArguments;
    int maxArguments;
    const char* arguments;
    void (*run)(const Invocation& invocation);
};

// The command of that name with its number of arguments checked, or a usage error.
const Command& commandFor(const QString& name, int argumentCount);

// The commands, the keys and the exit statuses, for --help.
extern const char* const description;

} // namespace tool
