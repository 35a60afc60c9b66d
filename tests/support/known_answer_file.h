// SPDX-License-Identifier: MIT

#pragma once

// The known-answer files of tests/data: records of named fields, one
// `name = value` line each, the records apart by blank lines; lines that
// start with '#' are comments. A value is what follows the first '=', its
// surrounding spaces trimmed; it may be empty. Fields go by name, so no value
// can be read as another's.

#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace textdes::testing {

class Record {
public:
    // The field's value; throws std::out_of_range naming the field when the
    // record has none.
    const std::string& operator[](std::string_view name) const;
    bool has(std::string_view name) const;

    // Where the record starts, as "file:line", for messages.
    const std::string& where() const { return m_where; }

private:
    friend std::vector<Record> readRecords(std::istream&, const std::string&, const std::vector<std::string>&,
                                           const std::vector<std::string>&);
    std::map<std::string, std::string, std::less<>> m_fields;
    std::string m_where;
};

// Every record of a file. Throws std::runtime_error, naming the file and
// line, when the file cannot be read or holds no record, when a line is not
// `name = value`, when a field is named twice in a record or is in neither
// `required` nor `optional`, or when a record lacks a required one: a moved,
// mistyped or misnamed file fails rather than testing less.
std::vector<Record> readRecords(const std::string& path, const std::vector<std::string>& required,
                                const std::vector<std::string>& optional = {});
std::vector<Record> readRecords(std::istream& in, const std::string& name,
                                const std::vector<std::string>& required,
                                const std::vector<std::string>& optional = {});

} // namespace textdes::testing
