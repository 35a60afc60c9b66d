// SPDX-License-Identifier: MIT
//
// identify --json: the candidates the table lists as one JSON document, for
// scripts; its shape and words are documented in docs/tool.md and kept.
#pragma once

#include <textdes/identify.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace tool {

// A candidate as identify lists it, with its commands as the table prints
// them.
struct ListedCandidate {
    textdes::Candidate candidate;
    QString textdesCommand; // "textdes ... decrypt", the passphrase as PASSPHRASE
    QString opensslCommand; // the same; empty where OpenSSL has no such dialect
};

// The document's version: raised only when a key changes meaning or goes;
// new keys may come without it.
constexpr int identifyJsonVersion = 1;

// {"version": 1, "candidates": [...]}, best first, and a line break.
QByteArray identifyJson(const QList<ListedCandidate>& listed);

} // namespace tool
