// SPDX-License-Identifier: MIT

#pragma once

// The operations' failures as results: a status and its words, a step's
// with the detail it gave, a key's that cannot be used, and a text's that is
// no valid UTF-16.

#include "api/key_access_p.h"
#include "qt/messages_p.h"
#include "qt/outcome_p.h"
#include "qt/utf8_text_p.h"

#include <textdes/status.h>
#include <textdes/textdes.h>

#include <QString>

#include <utility>

namespace textdes {

template <typename Result>
Result failure(Status status, QString errorString)
{
    Result result;
    result.status = status;
    result.errorString = std::move(errorString);
    return result;
}

// "the ciphertext is not Base64: character 5 is outside the Base64 alphabet"
template <typename Result, typename T>
Result failure(const Outcome<T>& outcome)
{
    const QString text = statusText(outcome.status);
    return failure<Result>(outcome.status,
                           outcome.detail.isEmpty() ? text : text + QStringLiteral(": ") + outcome.detail);
}

template <typename Result>
Result failure(Status status)
{
    return failure<Result>(status, statusText(status));
}

template <typename Result>
Result keyFailure(const Key& key)
{
    const QString& words = KeyAccess::errorString(key);
    return failure<Result>(key.status(), words.isEmpty() ? statusText(key.status()) : words);
}

// The texts a NotUtf16 message names, each a sentence of its own for the
// translator.
enum class NamedText { Key, Iv, Plaintext, Ciphertext };

// "the key is not valid UTF-16: it holds a lone surrogate (U+D800) at character 4"
inline QString notUtf16Text(NamedText what, const LoneSurrogate& lone)
{
    QString words;
    switch (what) {
    case NamedText::Key:
        words = Messages::tr("the key is not valid UTF-16: it holds a lone surrogate (U+%1) at character %2");
        break;
    case NamedText::Iv:
        words = Messages::tr("the IV is not valid UTF-16: it holds a lone surrogate (U+%1) at character %2");
        break;
    case NamedText::Plaintext:
        words = Messages::tr(
            "the plaintext is not valid UTF-16: it holds a lone surrogate (U+%1) at character %2");
        break;
    case NamedText::Ciphertext:
        words = Messages::tr(
            "the ciphertext is not valid UTF-16: it holds a lone surrogate (U+%1) at character %2");
        break;
    }
    return words.arg(QString::number(static_cast<unsigned>(lone.unit), 16).toUpper(),
                     QString::number(lone.character));
}

template <typename Result>
Result failure(const FileResult& report)
{
    return failure<Result>(report.status, report.errorString);
}

} // namespace textdes
