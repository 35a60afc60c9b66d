// SPDX-License-Identifier: MIT
//
// The options that give keys, IVs and passphrases, and the library's key made
// of what they give (secret_sources.h reads each, secret_checks.h checks it).
#pragma once

#include <textdes/textdes.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <optional>

#include "cipher_choice.h"
#include "command_line.h"

namespace tool {

enum class SecretKind { Key, Iv };

// The kind as messages name it: "key" or "IV".
QString whatOf(SecretKind kind);

// Where a key or an IV can come from.
struct SecretOptions {
    SecretKind kind;
    QCommandLineOption text;
    QCommandLineOption file;
    QCommandLineOption hex;
    QCommandLineOption hexFile;
    const char* variable;
    const char* hexVariable;
};

struct PassphraseOptions {
    QCommandLineOption text;
    QCommandLineOption file;
    QCommandLineOption descriptor;
    QCommandLineOption standardInput;
    QCommandLineOption pbkdf2;
    QCommandLineOption iterations;
    QCommandLineOption digest;
    QCommandLineOption salt;
    QCommandLineOption noSalt;
};

struct KeyOptions {
    SecretOptions key;
    SecretOptions iv;
    PassphraseOptions passphrase;

    QList<QCommandLineOption> all() const;
};

KeyOptions keyOptions();

// The key of an invocation, whether a passphrase made it, and what a bad
// decrypt with it may also come of; the passphrase and its derivation, for
// --print-key.
struct GivenKey {
    textdes::Key key;
    bool fromPassphrase;
    QString badDecryptNote;
    QByteArray passphrase;
    textdes::PassphraseOptions derivation;
};

// The key the options and the environment give, for the cipher chosen:
// usage errors for what they give twice, in two forms or not at all, and
// warnings for what the library makes of a text key of another length.
// Where they give nothing at all and there is a terminal, a passphrase is
// asked for there, twice for encryption.
GivenKey givenKey(const QCommandLineParser& parser, const CommandLine& line, const KeyOptions& options,
                  const Choice& choice, bool encrypting);

// The key material as given, for identify, which tries the forms it may
// have been read in: a key and an optional IV (as text or as bytes), or a
// passphrase.
struct GivenMaterial {
    QByteArray key;
    bool keyIsText = true;
    std::optional<QByteArray> iv;
    bool ivIsText = true;
    std::optional<QByteArray> passphrase;
};

GivenMaterial givenMaterial(const QCommandLineParser& parser, const CommandLine& line,
                            const KeyOptions& options);

} // namespace tool
