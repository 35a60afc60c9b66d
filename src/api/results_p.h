// SPDX-License-Identifier: MIT

#pragma once

// The operations' failures as results: a status and its words, a step's
// with the detail it gave, and a key's that cannot be used.

#include "qt/outcome_p.h"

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
    return failure<Result>(key.status(), statusText(key.status()));
}

template <typename Result>
Result failure(const FileResult& report)
{
    return failure<Result>(report.status, report.errorString);
}

} // namespace textdes
