// SPDX-License-Identifier: MIT
//
// UTF-8 as the tool checks it: arguments, variables and files read whole,
// and streams in pieces.
#pragma once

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

// Well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing
// past U+10FFFF) checked piece by piece, a character cut between pieces
// included.
class Utf8Check {
public:
    // False from the first byte that is not UTF-8 on.
    bool add(const char* data, qint64 size);
    // Whether all of it was UTF-8, with no character cut short at the end.
    bool finish() const { return m_valid && m_needed == 0; }

private:
    bool m_valid = true;
    int m_needed = 0; // continuation bytes still to come
    unsigned char m_low = 0x80;
    unsigned char m_high = 0xBF;
};

} // namespace tool
