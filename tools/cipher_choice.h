// SPDX-License-Identifier: MIT
//
// The cipher, mode and padding: OpenSSL's cipher names, --mode and --padding.
#pragma once

#include <textdes/textdes.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <optional>

namespace tool {

struct ModeOptions {
    QCommandLineOption cipher;
    QCommandLineOption mode;
    QCommandLineOption padding;

    QList<QCommandLineOption> all() const { return {cipher, mode, padding}; }
};

ModeOptions modeOptions();

// The mode and padding, and the key length --cipher names.
struct Choice {
    textdes::Options options;
    std::optional<int> keySize;
    QString cipher; // as given, for messages
};

Choice choiceOf(const QCommandLineParser& parser, const ModeOptions& options);

} // namespace tool
