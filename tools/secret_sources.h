// SPDX-License-Identifier: MIT
//
// Where a key, an IV and a passphrase come from: an option, a file, a
// descriptor, standard input, the environment or the terminal, each read
// once, and refused when given twice, in two places or empty.
#pragma once

#include <QByteArray>
#include <QCommandLineParser>
#include <QString>

#include <optional>

#include "command_line.h"
#include "secrets.h"

namespace tool {

inline constexpr char passphraseVariable[] = "TEXTDES_PASS";

// A key or an IV as given.
struct Secret {
    bool given = true; // false for an ECB call's absent IV
    bool hex = false;
    QString text;     // as text: the characters
    QByteArray bytes; // in hex: the bytes
};

// The key or IV as given. An IV that is not needed (ECB) may be absent.
Secret secretOf(const QCommandLineParser& parser, const CommandLine& line, const SecretOptions& options,
                bool needed = true);

// The passphrase's bytes as given, like `openssl enc -pass`: an argument's
// UTF-8, a file's or a descriptor's first line or a variable's value, byte
// for byte.
QByteArray passphraseOf(const QCommandLineParser& parser, const CommandLine& line,
                        const PassphraseOptions& options);

// Where nothing gives a key or a passphrase: one typed on the terminal, as
// openssl enc asks for it, twice to encrypt; nothing without a terminal.
std::optional<QByteArray> typedPassphrase(bool encrypting);

} // namespace tool
