// SPDX-License-Identifier: MIT
//
// How a key, an IV and a passphrase are checked once read, and what the tool
// warns of before using them. The key sizes are the library's, asked of it.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QtGlobal>

#include "secrets.h"

namespace tool {

// An editor's mark at the head of a file: no part of a key file's line, but
// part of a passphrase file's, as openssl reads it.
inline constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

// An IV is one DES block.
inline constexpr int ivSize = 8;

bool isHexDigit(QChar c);

// Whether the library takes a key of this many bytes.
bool isKeySize(qsizetype bytes);

// How many bytes of a text key of this many characters the library uses:
// the longest key it takes that the text fills, or the shortest, filled up
// with zero bytes.
int textKeySize(qsizetype characters);

// Hex as `openssl enc -K/-iv` takes it, but of exactly the length a key or
// IV has; a usage error naming the source otherwise.
QByteArray hexBytes(const QString& hex, const QString& source, const SecretOptions& options);

[[noreturn]] void notUtf8(const SecretOptions& options);

// The text of a key's or IV's bytes, which must be UTF-8.
QString utf8Secret(const QByteArray& bytes, const SecretOptions& options);

// What the library makes of a text key or IV of another length than it
// takes, said before it is used.
void warnAboutLength(const QString& text, SecretKind kind);

// A text key's or IV's characters outside ASCII, whose bytes the system's
// encoding decides.
void warnAboutCharacters(const QString& text, const SecretOptions& options);

// What a bad decrypt with this passphrase file's line may come of, or
// nothing.
QString passphraseFileNote(const QByteArray& line);

} // namespace tool
