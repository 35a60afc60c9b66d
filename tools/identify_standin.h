// SPDX-License-Identifier: MIT
//
// A small search of the dialects for identify, on the reporting API's
// operations: the tool's side until the library's own identify replaces it.
#pragma once

#include <textdes/textdes.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace textdes {

struct KeyMaterial {
    QByteArray key;
    bool keyIsText = true;
    std::optional<QByteArray> iv;
    bool ivIsText = true;
    std::optional<QByteArray> passphrase;
};

struct IdentifyOptions {
    int maxCandidates = 0; // 0: every candidate
    bool tryPassphraseDerivations = true;
};

// Each part of a dialect as a short name, for the table.
struct Dialect {
    QString encoding, framing, keyForm, iv, mode, padding, derivation;
    int keySize = 8;
};

struct Candidate {
    Dialect dialect;
    int score = 0;
    QByteArray plaintext;
    QString preview;
    QStringList textdesArguments; // without the key, the IV or the passphrase
    QString opensslCommand;       // empty where openssl enc has no such dialect
};

// A score at or above it: strong padding or a plaintext that reads as text.
constexpr int likelyScore = 50;

struct IdentifyResult {
    QList<Candidate> candidates; // best first
    Status status = Status::Ok;
    QString errorString;
};

IdentifyResult identify(const QByteArray& ciphertext, const KeyMaterial& material,
                        const IdentifyOptions& options = IdentifyOptions());

} // namespace textdes
