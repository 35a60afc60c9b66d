// SPDX-License-Identifier: MIT

#pragma once

// The table of the tool's invocations: each row a command line, what it
// gives, and the one file it writes in a folder that starts as `fixture`.

#include "tool/tool_runner.h"

#include "support/named_row.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace textdes::testing {

// The folder every invocation starts from: file name -> contents; a name
// ending in "/" is an empty folder.
extern const std::map<std::string, std::string> fixture;

// A row of the table: an invocation of the tool and what it gives, each
// field set by name (row("Name").with({...}).prints("...")), the rest as
// for success with nothing written.
struct Invocation : NamedRow<Invocation> {
    std::vector<std::string> arguments; // "@" stands for the folder
    std::vector<std::string> environment = keyAndIv;
    std::string input = "";
    std::string out = "";
    std::string err = ""; // "@" stands for the folder
    int status = 0;
    std::string file = "";     // the one file the invocation writes, if any,
    std::string contents = ""; // and what it then holds

    Invocation with(std::vector<std::string> value) const
    {
        return set(&Invocation::arguments, std::move(value));
    }
    Invocation env(std::vector<std::string> value) const
    {
        return set(&Invocation::environment, std::move(value));
    }
    Invocation feeds(std::string value) const { return set(&Invocation::input, std::move(value)); }
    Invocation prints(std::string value) const { return set(&Invocation::out, std::move(value)); }
    Invocation says(std::string value) const { return set(&Invocation::err, std::move(value)); }
    Invocation exits(int value) const { return set(&Invocation::status, value); }
    Invocation writes(std::string name, std::string value) const
    {
        return set(&Invocation::file, std::move(name)).set(&Invocation::contents, std::move(value));
    }

private:
    template <typename Field>
    Invocation set(Field Invocation::*field, Field value) const
    {
        Invocation copy = *this;
        copy.*field = std::move(value);
        return copy;
    }
};

inline Invocation row(std::string name)
{
    Invocation invocation;
    invocation.name = std::move(name);
    return invocation;
}

// Every row, for every system; the test keeps those this one has.
extern const std::vector<Invocation> invocations;

} // namespace textdes::testing
