// SPDX-License-Identifier: MIT

#pragma once

// The tool as a user who is not root runs it, for the tests of what such a
// user may not do. As root that is the user nobody (65534) through setpriv,
// running a copy of the tool and of each library it loads that nobody may
// not read: the build tree may lie in a private folder (root's home, a
// folder made by mktemp -d), which nobody cannot enter.

#include <QString>
#include <QTemporaryDir>

#include <string>

namespace textdes::testing {

class ToolAsAnotherUser {
public:
    // Makes the copy where needed, and lets the other user enter
    // workFolder. Empty on success; otherwise why the tool cannot be run so
    // here, for a skip.
    std::string prepare(const QString& tool, const QString& workFolder);

    // A program that runs the tool as the other user with the arguments it
    // is given; the tool itself where the tests are not run as root.
    QString command() const { return m_command; }

private:
    QTemporaryDir m_copy;
    QString m_command;
};

} // namespace textdes::testing
