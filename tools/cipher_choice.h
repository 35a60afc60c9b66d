// SPDX-License-Identifier: MIT
//
// The cipher, mode, padding and the ciphertext's encoding: OpenSSL's cipher
// names, --mode, --padding, --format and openssl's -a and -A.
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
    QCommandLineOption format;
    QCommandLineOption base64;  // -a, as openssl enc has it: Base64 in lines
    QCommandLineOption oneLine; // -A: with -a, on one line

    QList<QCommandLineOption> all() const { return {cipher, mode, padding, format, base64, oneLine}; }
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
