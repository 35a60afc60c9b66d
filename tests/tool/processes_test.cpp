// SPDX-License-Identifier: MIT
//
// The textdes tool as a process among others: FIFOs, devices, a pipe closed
// early, signals while it waits or works, and the system calls of one run,
// each leaving nothing behind but what it should.
#include "tool/tool_runner.h"

#include "support/folder_fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace {

using namespace textdes::testing;

#ifdef Q_OS_UNIX
// What the tool does with FIFOs, devices and signals, in a folder of its own
// that must hold nothing afterwards but what the test expects.
class ToolProcessTest : public textdes::testing::FolderFixture {
protected:
    void SetUp() override
    {
        FolderFixture::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
    }

    // The tool's variables, with TMPDIR in the folder so that anything left
    // in a temporary folder shows.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = environmentWith(keyAndIv);
        environment.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        return environment;
    }

    void makeFifo(const QString& name) const
    {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0);
    }

    // big.dat holding the plaintext, and big.enc its ciphertext as the tool writes it.
    void encryptIntoBigEnc(const QByteArray& plaintext) const
    {
        write(QStringLiteral("big.dat"), plaintext);
        ASSERT_EQ(runTool({QStringLiteral("encrypt-file"), path(QStringLiteral("big.dat")),
                           path(QStringLiteral("big.enc"))},
                          keyAndIv)
                      .status,
                  0);
    }

    QStringList tmpEntries() const
    {
        return QDir(path(QStringLiteral("tmp")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};
#endif

#ifdef Q_OS_UNIX
TEST_F(ToolProcessTest, ReadsAFifoOnce)
{
    makeFifo(QStringLiteral("in.fifo"));
    std::thread writer([this] {
        QFile fifo(path(QStringLiteral("in.fifo")));
        ASSERT_TRUE(fifo.open(QIODevice::WriteOnly));
        fifo.write("Hello");
    });
    const Result result = runTool(
        {QStringLiteral("encrypt-file"), path(QStringLiteral("in.fifo")), path(QStringLiteral("out.enc"))},
        keyAndIv);
    writer.join();
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(read(QStringLiteral("out.enc")), QByteArray("8SoGNgjKSVI="));
}

TEST_F(ToolProcessTest, WritesADeviceWithoutReplacingIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    const QByteArray device = QFile::encodeName(path(QStringLiteral("null")));
    ASSERT_EQ(::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    write(QStringLiteral("hello.txt"), "Hello");

    const Result result = runTool(
        {QStringLiteral("encrypt-file"), path(QStringLiteral("hello.txt")), path(QStringLiteral("null"))},
        keyAndIv);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    struct stat status {};
    ASSERT_EQ(::stat(device.constData(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(entries(),
              (QStringList{QStringLiteral("hello.txt"), QStringLiteral("null"), QStringLiteral("tmp")}));
}

// The plaintext goes to the pipe only: when the reader stops early, SIGPIPE
// ends the tool and no file of its own is anywhere.
TEST_F(ToolProcessTest, AClosedPipeLeavesNothingBehind)
{
    const QByteArray plaintext = randomBytes(4 << 20);
    ASSERT_NO_FATAL_FAILURE(encryptIntoBigEnc(plaintext));
    QProcess shell;
    shell.setProcessEnvironment(environment());
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral(R"("$0" decrypt-file "$1" | head -c 10)"), tool,
                 path(QStringLiteral("big.enc"))});
    const Result result = finished(shell);
    EXPECT_EQ(result.out, plaintext.left(10));
    EXPECT_EQ(tmpEntries(), QStringList());
    EXPECT_EQ(entries(),
              (QStringList{QStringLiteral("big.dat"), QStringLiteral("big.enc"), QStringLiteral("tmp")}));
}

// A signal while the tool waits on a FIFO: nothing of its own is on disk
// then, so it ends at once, OUT as it was and nothing else left.
class ToolSignalTest : public ToolProcessTest, public ::testing::WithParamInterface<int> {
protected:
    // A runner may ignore SIGINT or SIGHUP (a background job, nohup), which
    // the tool would inherit and keep ignoring, as it should.
    void SetUp() override
    {
        ToolProcessTest::SetUp();
        m_previous = std::signal(GetParam(), SIG_DFL);
    }

    void TearDown() override { std::signal(GetParam(), m_previous); }

    void (*m_previous)(int) = SIG_DFL;

    QStringList entriesBut(const QString& input) const
    {
        return QStringList{input, QStringLiteral("out.txt"), QStringLiteral("tmp")};
    }
};

TEST_P(ToolSignalTest, WaitingOnAStreamEndsAtOnce)
{
    makeFifo(QStringLiteral("in.fifo"));
    write(QStringLiteral("out.txt"), "old contents");
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(
        tool,
        {QStringLiteral("decrypt-file"), path(QStringLiteral("in.fifo")), path(QStringLiteral("out.txt"))});
    ASSERT_TRUE(process.waitForStarted());

    // Opening returns once the tool has opened the FIFO, inside the file operation.
    QFile fifo(path(QStringLiteral("in.fifo")));
    ASSERT_TRUE(fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_EQ(fifo.write("8SoGNg"), 6);
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), GetParam()), 0);
    const Result result = finished(process);
    fifo.close();

    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(process.exitCode(), GetParam());
    EXPECT_EQ(result.err, QByteArray());
    EXPECT_EQ(read(QStringLiteral("out.txt")), QByteArray("old contents"));
    EXPECT_EQ(tmpEntries(), QStringList());
    EXPECT_EQ(entries(), entriesBut(QStringLiteral("in.fifo")));
}

// A signal while a regular file is decrypted into a regular one: the
// operation stops at its next piece, discards its save file and the tool
// ends by that signal. One that comes after the last piece, while OUT is
// synced and replaced, finds it whole. Either way nothing else is left.
TEST_P(ToolSignalTest, DecryptingAFileEndsWithTheOutputWholeOrAsItWas)
{
    const QByteArray plaintext = randomBytes(24 << 20);
    ASSERT_NO_FATAL_FAILURE(encryptIntoBigEnc(plaintext));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("big.dat"))));
    write(QStringLiteral("out.txt"), "old contents");
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(
        tool,
        {QStringLiteral("decrypt-file"), path(QStringLiteral("big.enc")), path(QStringLiteral("out.txt"))});
    ASSERT_TRUE(process.waitForStarted());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), GetParam()), 0);
    const Result result = finished(process);

    const QByteArray out = read(QStringLiteral("out.txt"));
    EXPECT_TRUE(out == plaintext || out == QByteArray("old contents")) << out.size() << " bytes";
    // Ended by the signal unless the operation was over before it came.
    if (process.exitStatus() == QProcess::CrashExit)
        EXPECT_EQ(process.exitCode(), GetParam());
    else
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(tmpEntries(), QStringList());
    EXPECT_EQ(entries(), entriesBut(QStringLiteral("big.enc")));
}

INSTANTIATE_TEST_SUITE_P(Signals, ToolSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT        ? "Interrupt"
                                                    : info.param == SIGTERM ? "Terminate"
                                                                            : "HangUp");
                         });

// The system calls of one decrypt-file: IN opened once, and nothing created
// but OUT (through its save file) - no folder, no file of the tool's own.
TEST_F(ToolProcessTest, DecryptFileOpensItsInputOnceAndCreatesOnlyTheOutput)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "no strace";
    write(QStringLiteral("in.enc"), "8SoGNgjKSVI=");
    const QString log = path(QStringLiteral("tmp/strace.log"));
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(strace,
                  {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), log,
                   QStringLiteral("-e"), QStringLiteral("trace=openat,open,creat,mkdir,mkdirat"), tool,
                   QStringLiteral("decrypt-file"), path(QStringLiteral("in.enc")),
                   path(QStringLiteral("out.txt"))});
    const Result result = finished(process);
    if (result.status != 0
        && (result.err.toLower().contains("ptrace") || result.err.contains("not permitted")))
        GTEST_SKIP() << "strace may not trace here: " << result.err.toStdString();
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(read(QStringLiteral("out.txt")), QByteArray("Hello"));

    const QString in = QStringLiteral("\"%1\"").arg(path(QStringLiteral("in.enc")));
    int inputOpens = 0;
    QStringList created;
    for (const QByteArray& line : read(QStringLiteral("tmp/strace.log")).split('\n')) {
        const QString call = QString::fromUtf8(line);
        if (call.contains(in))
            ++inputOpens;
        if (call.contains(QLatin1String("mkdir")) || call.contains(QLatin1String("O_CREAT"))
            || call.contains(QLatin1String("O_TMPFILE")))
            created << call;
    }
    EXPECT_EQ(inputOpens, 1);
    // Qt's save file: an unnamed file in OUT's folder, or a named one beside OUT.
    for (const QString& call : created) {
        EXPECT_TRUE((call.contains(QStringLiteral("\"%1\"").arg(dir.path()))
                     && call.contains(QLatin1String("O_TMPFILE")))
                    || call.contains(QStringLiteral("\"%1.").arg(path(QStringLiteral("out.txt")))))
            << call.toStdString();
    }
    EXPECT_FALSE(created.isEmpty());
}

#endif

} // namespace
