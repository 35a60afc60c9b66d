// SPDX-License-Identifier: MIT
//
// "Did you mean": the known word a mistyped command or option most likely
// stands for, as git and cargo suggest one.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tool {

// The fewest edits that turn one word into the other: a character put in,
// left out or changed, or two neighbours swapped ("encrpyt" is one from
// "encrypt").
int editDistance(const QString& first, const QString& second);

// The known word that `typed` most likely stands for: the one it begins
// (three characters or more; nothing where it begins several), else the
// one nearest within two edits, and
// within one for a word of five characters or fewer, and fewer edits than
// it has characters. Nothing when two are as near, or none is.
std::optional<QString> nearMiss(const QString& typed, const QStringList& known);

} // namespace tool
