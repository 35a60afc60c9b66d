// SPDX-License-Identifier: MIT
#include "near_miss.h"

#include <algorithm>
#include <vector>

namespace tool {

int editDistance(const QString& first, const QString& second)
{
    // The optimal string alignment distance, three rows of the table kept.
    const int columns = static_cast<int>(second.size()) + 1;
    std::vector<int> beforeLast(columns);
    std::vector<int> last(columns);
    std::vector<int> row(columns);
    for (int j = 0; j < columns; ++j)
        last[j] = j;
    for (int i = 1; i <= first.size(); ++i) {
        row[0] = i;
        for (int j = 1; j < columns; ++j) {
            const bool same = first[i - 1] == second[j - 1];
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && first[i - 1] == second[j - 2] && first[i - 2] == second[j - 1])
                row[j] = std::min(row[j], beforeLast[j - 2] + 1);
        }
        std::swap(beforeLast, last);
        std::swap(last, row);
    }
    return last[columns - 1];
}

std::optional<QString> nearMiss(const QString& typed, const QStringList& known)
{
    if (typed.size() >= 3) {
        QStringList begun;
        for (const QString& word : known) {
            if (word.startsWith(typed))
                begun << word;
        }
        if (begun.size() == 1)
            return begun.front();
        if (begun.size() > 1)
            return std::nullopt; // "--pass-f": --pass-file or --pass-fd, no telling which
    }
    // Two edits of a short word leave little of it.
    const int allowed = typed.size() > 5 ? 2 : 1;
    std::optional<QString> nearest;
    int nearestDistance = allowed + 1;
    bool tie = false;
    for (const QString& word : known) {
        const int distance = editDistance(typed, word);
        if (distance < nearestDistance) {
            nearest = word;
            nearestDistance = distance;
            tie = false;
        } else if (distance == nearestDistance && word != nearest) {
            tie = true;
        }
    }
    // A word all of whose characters would change is no near miss.
    if (tie || nearestDistance >= typed.size())
        return std::nullopt;
    return nearest;
}

} // namespace tool
