// SPDX-License-Identifier: MIT
#include "utf8.h"

namespace tool {

// Valid UTF-8 alone comes back unchanged from a round trip through QString,
// which replaces anything else; a leading byte-order mark, which fromUtf8
// drops, is kept as a character.
std::optional<QString> utf8Text(const QByteArray& bytes)
{
    const bool byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    const int start = byteOrderMark ? 3 : 0;
    const QByteArray body = QByteArray::fromRawData(bytes.constData() + start, bytes.size() - start);
    QString text = QString::fromUtf8(body.constData(), body.size());
    if (text.toUtf8() != body)
        return std::nullopt;
    if (byteOrderMark)
        text.prepend(QChar(0xFEFF));
    return text;
}

QString withEscapedBytes(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (int at = 0; at < bytes.size();) {
        // The longest well-formed sequence from here: one character, or none.
        int length = 0;
        Utf8Check check;
        for (int end = at; end < bytes.size() && end < at + 4; ++end) {
            if (!check.add(bytes.constData() + end, 1))
                break;
            if (check.finish()) {
                length = end - at + 1;
                break;
            }
        }
        if (length == 0) {
            text += QChar(0xDC00 + static_cast<unsigned char>(bytes[at]));
            ++at;
            continue;
        }
        // One character at a time, so that a leading byte-order mark stays one.
        text += QString::fromUtf8(bytes.constData() + at, length);
        at += length;
    }
    return text;
}

bool isWellFormed(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

} // namespace tool
