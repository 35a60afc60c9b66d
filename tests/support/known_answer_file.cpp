// SPDX-License-Identifier: MIT

#include "support/known_answer_file.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace textdes::testing {

namespace {

std::string trimmed(std::string_view text)
{
    // The '\r' lets files with CRLF line ends read like the others, since getline takes off only
    // the '\n'.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

const std::string& Record::operator[](std::string_view name) const
{
    const auto found = m_fields.find(name);
    if (found == m_fields.end())
        throw std::out_of_range(m_where + ": no field " + std::string(name));
    return found->second;
}

bool Record::has(std::string_view name) const
{
    return m_fields.find(name) != m_fields.end();
}

std::vector<Record> readRecords(const std::string& path, const std::vector<std::string>& required,
                                const std::vector<std::string>& optional)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    return readRecords(file, path, required, optional);
}

std::vector<Record> readRecords(std::istream& in, const std::string& name,
                                const std::vector<std::string>& required,
                                const std::vector<std::string>& optional)
{
    std::vector<Record> records;
    bool open = false; // whether the last line read belongs to a record
    // Closes the open record and checks it for the required fields. Does nothing when none is
    // open, so leading blank lines, or several in a row, make no empty records.
    const auto finish = [&] {
        if (!open)
            return;
        for (const std::string& field : required) {
            if (!records.back().has(field))
                throw std::runtime_error(records.back().m_where + ": no field " + field);
        }
        open = false;
    };
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::string where = name + ":" + std::to_string(number);
        const std::string content = trimmed(line);
        if (content.empty()) {
            finish();
            continue;
        }
        // Tested on the trimmed line, so an indented '#' counts too; one behind a value stays part
        // of it.
        if (content.front() == '#')
            continue; // a comment inside a record does not end it
        // Without a '=' the field is left empty and the check below throws, before `equals + 1`
        // could wrap round to 0 and take the whole line as the value.
        const auto equals = content.find('=');
        const std::string field
            = equals == std::string::npos ? std::string() : trimmed(content.substr(0, equals));
        if (field.empty() || field.find_first_of(" \t") != std::string::npos)
            throw std::runtime_error(where + ": not a `name = value` line");
        if (!contains(required, field) && !contains(optional, field))
            throw std::runtime_error(where + ": unknown field " + field);
        // A record starts at its first accepted field, so m_where names that line and not a blank
        // or comment before it.
        if (!open) {
            records.emplace_back();
            records.back().m_where = where;
            open = true;
        }
        // emplace keeps the first value and reports false for a repeated name. Only the first '='
        // splits: `a = b=c` gives "b=c".
        if (!records.back().m_fields.emplace(field, trimmed(content.substr(equals + 1))).second)
            throw std::runtime_error(where + ": field " + field + " given twice");
    }
    // The last record may end with the file, with no blank line behind it to close it.
    finish();
    if (records.empty())
        throw std::runtime_error(name + ": no records");
    return records;
}

} // namespace textdes::testing
