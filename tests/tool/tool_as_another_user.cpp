// SPDX-License-Identifier: MIT

#include "tool/tool_as_another_user.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

namespace textdes::testing {

namespace {

// Options that go before the program setpriv is to run. They also go unquoted into the script that
// prepare() writes, so none may hold a space or a shell character. --clear-groups drops root's
// supplementary groups, whose rights would otherwise remain.
const QStringList asNobody
    = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};

// status is -1 for a program that was ended by a signal, did not start or ran past the limit in
// run().
struct Ran {
    int status = -1;
    QString out;
    QString err;
};

Ran run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // End of input at once, so a program that reads its standard input does not wait for the time
    // limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {-1, {}, program + QStringLiteral(" did not finish")};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// Makes text one literal word for the shell: a quote inside closes the string, is written escaped
// and opens it again, so it's becomes 'it'\''s'.
QString quoted(QString text)
{
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Each library the dynamic loader finds for the program, by the path it
// found it at, with the name it looks for.
std::map<QString, QString> librariesOf(const QString& program)
{
    std::map<QString, QString> names;
    // "libz.so.1 => /lib/libz.so.1 (0x7f00)" gives names["/lib/libz.so.1"] = "libz.so.1". Lines
    // with no absolute path after the arrow, such as "not found", do not match.
    const QRegularExpression line(QStringLiteral("^\\s*(\\S+) => (/\\S+) \\("),
                                  QRegularExpression::MultilineOption);
    auto found = line.globalMatch(run(QStringLiteral("ldd"), {program}).out);
    while (found.hasNext()) {
        const QRegularExpressionMatch library = found.next();
        names[library.captured(2)] = library.captured(1);
    }
    return names;
}

// Mode 0755: others need the execute bit to enter a folder as well as to run a file.
const QFileDevice::Permissions openToAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;

// QFile::copy does not overwrite, so an existing target fails too. A failure is recorded in the
// running test.
bool copied(const QString& from, const QString& to)
{
    if (QFile::copy(from, to) && QFile::setPermissions(to, openToAll))
        return true;
    ADD_FAILURE() << "cannot copy " << from.toStdString() << " to " << to.toStdString();
    return false;
}

} // namespace

// An empty result can also follow a failure recorded in the test, so the caller checks
// HasFailure() before using command(). As root, call it once per object: a second copy would find
// its target there.
std::string ToolAsAnotherUser::prepare(const QString& tool, const QString& workFolder)
{
    if (::geteuid() != 0) {
        m_command = tool;
        return {};
    }
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return "no setpriv command (util-linux) to run the tool as the user nobody";
    if (!m_copy.isValid())
        return "no temporary folder for a copy of the tool: " + m_copy.errorString().toStdString();
    // QTemporaryDir makes folders that only their owner may enter. The results are not checked
    // here because the probe below tries the folders themselves.
    QFile::setPermissions(m_copy.path(), openToAll);
    QFile::setPermissions(workFolder, openToAll);
    // Run as nobody, this also covers the parent folders, whose modes stay as they are.
    if (run(setpriv,
            asNobody
                + QStringList{QStringLiteral("test"), QStringLiteral("-x"), workFolder, QStringLiteral("-a"),
                              QStringLiteral("-x"), m_copy.path()})
            .status
        != 0)
        return "the user nobody cannot enter the temporary folders " + workFolder.toStdString() + " and "
            + m_copy.path().toStdString() + ": set TMPDIR to a folder that others may enter";

    const QString copy = m_copy.filePath(QFileInfo(tool).fileName());
    if (!copied(tool, copy))
        return {};
    // The libraries nobody may not read are loaded from beside the copy.
    const std::map<QString, QString> libraries = librariesOf(tool);
    // The last "sh" becomes $0, so the library paths added after it are what "for f" goes through;
    // those nobody cannot read are printed.
    QStringList readable{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                         QStringLiteral("for f; do test -r \"$f\" || echo \"$f\"; done"),
                         QStringLiteral("sh")};
    for (const auto& library : libraries)
        readable << library.first;
    const Ran unreadable = run(setpriv, asNobody + readable);
    for (const QString& path : unreadable.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Saved under the name the loader looks for, which may differ from the file name in path,
        // so that LD_LIBRARY_PATH finds it.
        if (!copied(path, m_copy.filePath(libraries.at(path))))
            return {};
    }

    m_command = m_copy.filePath(QStringLiteral("as-nobody"));
    QFile script(m_command);
    const QString env = QStandardPaths::findExecutable(QStringLiteral("env"));
    // exec lets the tool take over the script's process, so its exit status and signals arrive
    // directly. The :+ form adds the colon only when a value follows, as an empty entry would mean
    // the current folder.
    const QString line = QStringLiteral("#!/bin/sh\nexec %1 %2 %3 LD_LIBRARY_PATH=%4\"${LD_LIBRARY_PATH:+:"
                                        "$LD_LIBRARY_PATH}\" %5 \"$@\"\n")
                             .arg(quoted(setpriv), asNobody.join(QLatin1Char(' ')), quoted(env),
                                  quoted(m_copy.path()), quoted(copy));
    if (!script.open(QIODevice::WriteOnly) || script.write(line.toLocal8Bit()) < 0 || !script.flush()
        || !script.setPermissions(openToAll)) {
        ADD_FAILURE() << "cannot write " << m_command.toStdString();
        return {};
    }
    // Closed before it is run, since Linux refuses to execute a file still open for writing.
    script.close();
    const Ran started = run(m_command, {QStringLiteral("--version")});
    EXPECT_EQ(started.status, 0) << "the copy of the tool does not start as the user nobody: "
                                 << started.err.toStdString();
    return {};
}

} // namespace textdes::testing
