// SPDX-License-Identifier: MIT

#pragma once

#include <ostream>
#include <string>

namespace textdes::testing {

// The base of a parameterised table's row: its name, which caseName makes
// the test's name and GoogleTest prints for the row in place of its bytes.
// The row names itself as Row, so that the PrintTo found through this base
// takes the row exactly and wins over GoogleTest's own.
template <typename Row>
struct NamedRow {
    std::string name;

    friend void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }
};

} // namespace textdes::testing
