// SPDX-License-Identifier: MIT

#include "tool/tool_runner.h"

#include <gtest/gtest.h>

#include <random>

namespace textdes::testing {

std::string said(const std::string& message)
{
    return name + ": " + message + "\n";
}

// Not built on said(), whose line break would come before the hint.
std::string usage(const std::string& message)
{
    return name + ": " + message + " (see " + name + " --help)\n";
}

std::string warning(const std::string& message)
{
    return said("warning: " + message);
}

// Takes the caller's environment but drops the tool's own variables first, so a key set in the
// developer's shell cannot change a result. The given ones go in last and may replace LC_ALL too.
QProcessEnvironment environmentWith(const std::vector<std::string>& variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* ours :
         {"TEXTDES_KEY", "TEXTDES_IV", "TEXTDES_KEY_HEX", "TEXTDES_IV_HEX", "TEXTDES_PASS"})
        environment.remove(QString::fromLatin1(ours));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (const std::string& variable : variables) {
        const QString text = QString::fromStdString(variable);
        // Splits at the first equals sign, so "TEXTDES_KEY=a=b" gives the value "a=b".
        const int equals = text.indexOf(QLatin1Char('='));
        environment.insert(text.left(equals), text.mid(equals + 1));
    }
    return environment;
}

// Reports a failed start as one test failure and returns before the check of ended, which could
// add a second; the tests of this function expect exactly one.
Result finished(QProcess& process)
{
    // waitForFinished says false for a process that has finished already,
    // which under Wine a write to it can see first.
    const bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(60000);
    // QProcess gives a program that never ran the exit code 0, which would
    // pass as a success with no output.
    if (process.error() == QProcess::FailedToStart) {
        ADD_FAILURE() << process.program().toStdString()
                      << " did not start: " << process.errorString().toStdString();
        return {QByteArray(), process.errorString().toUtf8(), -1};
    }
    EXPECT_TRUE(ended) << "the tool did not finish";
    return {process.readAllStandardOutput(), process.readAllStandardError(),
            ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

Result run(const QString& program, const QStringList& arguments, const std::vector<std::string>& variables,
           const QByteArray& input, const QString& outputFile)
{
    QProcess process;
    process.setProcessEnvironment(environmentWith(variables));
    // The output then goes to the file, and Result::out stays empty.
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(program, arguments);
    // QProcess buffers the input and closes the channel once it is written; with no input the
    // program reads end of file at once.
    process.write(input);
    process.closeWriteChannel();
    return finished(process);
}

Result runTool(const QStringList& arguments, const std::vector<std::string>& variables,
               const QByteArray& input, const QString& outputFile)
{
    return run(tool, arguments, variables, input, outputFile);
}

QByteArray randomBytes(int size)
{
    // The fixed seed and the standard's definition of mt19937 give the same sequence everywhere; a
    // shorter array is the start of a longer one.
    std::mt19937 random(7);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// Repeated spaces give no empty words. Quotes have no meaning here, so an argument holding a space
// cannot be written this way.
QStringList words(const std::string& text)
{
    return QString::fromStdString(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace textdes::testing
