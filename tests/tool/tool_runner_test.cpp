// SPDX-License-Identifier: MIT

#include "tool/tool_runner.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace textdes::testing {
namespace {

// A program that never ran fails the test that ran it: QProcess alone gives
// it exit code 0 and no output, which a row expecting just that would pass.
class ToolRunnerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString missing() const { return dir.filePath(QStringLiteral("no-such-program")); }
};

TEST_F(ToolRunnerTest, AProgramThatDoesNotStartFailsThroughRun)
{
    ASSERT_TRUE(dir.isValid());
    Result result;
    EXPECT_NONFATAL_FAILURE(result = run(missing(), {QStringLiteral("encrypt")}, keyAndIv, "Hello"),
                            "did not start");
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.out, QByteArray());
    EXPECT_FALSE(result.err.isEmpty());
}

// A test's own process, started and handed to finished() at once, before
// the system has said it could not start it.
TEST_F(ToolRunnerTest, AProgramThatDoesNotStartFailsThroughFinished)
{
    ASSERT_TRUE(dir.isValid());
    QProcess process;
    process.start(missing(), {QStringLiteral("encrypt")});
    Result result;
    EXPECT_NONFATAL_FAILURE(result = finished(process), "did not start");
    EXPECT_EQ(result.status, -1);
    EXPECT_FALSE(result.err.isEmpty());
}

#ifdef Q_OS_UNIX
TEST_F(ToolRunnerTest, AProgramEndedByASignalIsNoSuccess)
{
    const Result result
        = run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -KILL $$")}, {});
    EXPECT_EQ(result.status, -1);
}
#endif

} // namespace
} // namespace textdes::testing
