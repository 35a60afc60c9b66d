// SPDX-License-Identifier: MIT
//
// UTF-8 as the tool checks it: arguments, variables and files read whole,
// and streams in pieces.
#pragma once

#include "core/text/utf8_check.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tool {

// The text of UTF-8 bytes, or nothing when they are not UTF-8. A leading
// byte-order mark is kept as a character.
std::optional<QString> utf8Text(const QByteArray& bytes);

// The bytes as text, each byte that is no part of well-formed UTF-8 kept as
// the unpaired surrogate U+DC80 to U+DCFF (Python's "surrogateescape").
QString withEscapedBytes(const QByteArray& bytes);

// Whether text holds no unpaired surrogate, so no escaped byte.
bool isWellFormed(const QString& text);

// Well-formed UTF-8 checked piece by piece, a character cut between pieces
// included: the library's own check.
using Utf8Check = textdes::Utf8Check;

} // namespace tool
