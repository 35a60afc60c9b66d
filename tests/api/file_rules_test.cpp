// SPDX-License-Identifier: MIT
//
// Files as Unix tools treat them, through the reporting API and the class:
// the mode and owner an output gets, files of several names, descriptors the
// process holds (/dev/stdout appended to a log), a full disk, names too long,
// links to nothing, closed descriptors, and a progress callback that stops.
#include <textdes/des.h>
#include <textdes/textdes.h>

#include "support/folder_fixture.h"
#include "support/named_row.h"
#include "support/qt_printing.h"
#include "support/table_test.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using textdes::FileOptions;
using textdes::Key;
using textdes::Links;
using textdes::Side;
using textdes::Status;

const QString keyText = QStringLiteral("8bytekey");
const QString ivText = QStringLiteral("initvect");
const Key key = Key::fromText(keyText, ivText);
const QByteArray plaintext = "a private plaintext\n";
const QByteArray ciphertext = textdes::encryptBytes(key, plaintext).text.toLatin1();

class FileRulesTest : public textdes::testing::FolderFixture {
public:
    QByteArray randomBytes(int size) const
    {
        std::mt19937 random(7);
        QByteArray bytes(size, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        return bytes;
    }
};

#ifdef Q_OS_UNIX

// The operations that write a file, by the API and by the class, each from
// the input it needs ("plain" or "cipher") into OUT; true when the API says
// Ok. The class says nothing: `reports` is false.
struct WriteCase : textdes::testing::NamedRow<WriteCase> {
    const char* input;
    bool reports;
    std::function<bool(const QString& in, const QString& out)> write;
};

const WriteCase writeCases[] = {
    {"ApiEncrypt", "plain", true,
     [](const QString& in, const QString& out) { return bool(textdes::encryptFile(key, in, out)); }},
    {"ApiDecrypt", "cipher", true,
     [](const QString& in, const QString& out) { return bool(textdes::decryptFile(key, in, out)); }},
    {"ClassEncrypt", "plain", false,
     [](const QString& in, const QString& out) {
         DES().DESEncryptFile(keyText, ivText, false, in, out);
         return true;
     }},
    {"ClassDecrypt", "cipher", false,
     [](const QString& in, const QString& out) {
         DES().DESDecryptFile(keyText, ivText, false, in, out);
         return true;
     }},
};

class WriteRulesTest : public FileRulesTest, public ::testing::WithParamInterface<WriteCase> {
public:
    void SetUp() override
    {
        FileRulesTest::SetUp();
        write(QStringLiteral("plain"), plaintext);
        write(QStringLiteral("cipher"), ciphertext);
    }
    QString input() const { return path(QString::fromLatin1(GetParam().input)); }
    bool run(const QString& out) const { return GetParam().write(input(), out); }
    // A write that is to fail: the API says so, the class leaves the file.
    void refused(const QString& out) const
    {
        const bool done = run(out);
        if (GetParam().reports) {
            EXPECT_FALSE(done);
        }
    }
};

mode_t modeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

ino_t inodeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_ino;
}

// A new output takes the input's permission bits, masked by the umask, as
// cp gives them; a replaced one keeps its own.
TEST_P(WriteRulesTest, NewOutputsTakeTheInputsModeReplacedOnesKeepTheirs)
{
    struct Row {
        mode_t input;
        mode_t umask;
        mode_t made;
    };
    for (const Row row : {Row{0600, 022, 0600}, Row{0644, 077, 0600}, Row{0664, 002, 0664}}) {
        SCOPED_TRACE(std::to_string(row.input) + " " + std::to_string(row.umask));
        ASSERT_EQ(::chmod(QFile::encodeName(input()).constData(), row.input), 0);
        const mode_t old = ::umask(row.umask);
        QFile::remove(path(QStringLiteral("out")));
        EXPECT_TRUE(run(path(QStringLiteral("out"))));
        ::umask(old);
        EXPECT_EQ(modeOf(path(QStringLiteral("out"))), row.made);
    }
    write(QStringLiteral("kept"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("kept"))).constData(), 0640), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(input()).constData(), 0600), 0);
    EXPECT_TRUE(run(path(QStringLiteral("kept"))));
    EXPECT_EQ(modeOf(path(QStringLiteral("kept"))), mode_t{0640});
    EXPECT_NE(read(QStringLiteral("kept")), QByteArray("old"));
}

// As root the save file gets the old file's owner and group back, so that
// its owner can still read it.
TEST_P(WriteRulesTest, AReplacedOutputKeepsItsOwnerAsRoot)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr)
        GTEST_SKIP() << "only root may give a file to nobody";
    write(QStringLiteral("out"), "old");
    const QByteArray out = QFile::encodeName(path(QStringLiteral("out")));
    ASSERT_EQ(::chown(out.constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(out.constData(), 0600), 0);
    EXPECT_TRUE(run(path(QStringLiteral("out"))));
    struct stat status {};
    ASSERT_EQ(::stat(out.constData(), &status), 0);
    EXPECT_EQ(status.st_uid, nobody->pw_uid);
    EXPECT_EQ(status.st_gid, nobody->pw_gid);
    EXPECT_EQ(status.st_mode & 07777, mode_t{0600});
    EXPECT_NE(read(QStringLiteral("out")), QByteArray("old"));
}

// A file of two names is not replaced under one of them, which would leave
// the old contents (a plaintext) under the other, and the two names of one
// file are one file.
TEST_P(WriteRulesTest, AFileOfTwoNamesIsNotReplaced)
{
    write(QStringLiteral("h1"), "old");
    ASSERT_EQ(::link(QFile::encodeName(path(QStringLiteral("h1"))).constData(),
                     QFile::encodeName(path(QStringLiteral("h2"))).constData()),
              0);
    refused(path(QStringLiteral("h1")));
    EXPECT_EQ(read(QStringLiteral("h1")), "old");
    EXPECT_EQ(inodeOf(path(QStringLiteral("h1"))), inodeOf(path(QStringLiteral("h2"))));

    ASSERT_EQ(::link(QFile::encodeName(input()).constData(),
                     QFile::encodeName(path(QStringLiteral("in2"))).constData()),
              0);
    const QByteArray before = read(QString::fromLatin1(GetParam().input));
    refused(path(QStringLiteral("in2")));
    EXPECT_EQ(read(QString::fromLatin1(GetParam().input)), before);
}

// Written through the descriptor as it stands, in append mode, never
// reopened or replaced: the log keeps its inode, what it held before and
// what is written to it after.
TEST_P(WriteRulesTest, HeldDescriptorsAreWrittenThrough)
{
    const QByteArray log = QFile::encodeName(path(QStringLiteral("log")));
    write(QStringLiteral("log"), "old\n");
    const ino_t inode = inodeOf(path(QStringLiteral("log")));
    const int descriptor = ::open(log.constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(descriptor, 0);
    const QByteArray once = [&] {
        EXPECT_TRUE(run(QStringLiteral("/dev/fd/%1").arg(descriptor)));
        return read(QStringLiteral("log")).mid(4);
    }();
    EXPECT_FALSE(once.isEmpty());
    EXPECT_TRUE(run(QStringLiteral("/proc/self/fd/%1").arg(descriptor)));
    ASSERT_EQ(::write(descriptor, "after\n", 6), 6);
    ::close(descriptor);
    EXPECT_EQ(read(QStringLiteral("log")), "old\n" + once + once + "after\n");
    EXPECT_EQ(inodeOf(path(QStringLiteral("log"))), inode);

    // /dev/stdout in a child whose standard output is the log opened to append.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int appended = ::open(log.constData(), O_WRONLY | O_APPEND);
        if (appended < 0 || ::dup2(appended, STDOUT_FILENO) < 0)
            ::_exit(2);
        ::_exit(run(QStringLiteral("/dev/stdout")) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read(QStringLiteral("log")), "old\n" + once + once + "after\n" + once);
    EXPECT_EQ(inodeOf(path(QStringLiteral("log"))), inode);
    EXPECT_EQ(entries(),
              QStringList({QStringLiteral("cipher"), QStringLiteral("log"), QStringLiteral("plain")}));
}

// A symbolic link to nothing is not written through, as cp refuses it; one
// to a file replaces that file and stays a link.
TEST_P(WriteRulesTest, LinksToNothingAreRefused)
{
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), path(QStringLiteral("dangling"))));
    refused(path(QStringLiteral("dangling")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere"))));

    write(QStringLiteral("target"), "old");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("target")), path(QStringLiteral("link"))));
    EXPECT_TRUE(run(path(QStringLiteral("link"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link"))).isSymLink());
    EXPECT_NE(read(QStringLiteral("target")), QByteArray("old"));
}

INSTANTIATE_TEST_SUITE_P(Operations, WriteRulesTest, ::testing::ValuesIn(writeCases),
                         textdes::testing::caseName);

// What the API says of the refusals above, and the side at fault.
TEST_F(FileRulesTest, SaysWhichRuleRefusedAndWhichSide)
{
    write(QStringLiteral("plain"), plaintext);
    write(QStringLiteral("h1"), "old");
    ASSERT_EQ(::link(QFile::encodeName(path(QStringLiteral("h1"))).constData(),
                     QFile::encodeName(path(QStringLiteral("h2"))).constData()),
              0);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), path(QStringLiteral("dangling"))));
    const QString longName = path(QString(5000, QLatin1Char('n')));
    constexpr int closed = 1000;
    ASSERT_EQ(::fcntl(closed, F_GETFD), -1);
    write(QStringLiteral("read-only"), "old");
    const int readOnly = ::open(QFile::encodeName(path(QStringLiteral("read-only"))).constData(), O_RDONLY);
    ASSERT_GE(readOnly, 0);

    struct Row {
        const char* name;
        textdes::FileResult result;
        Status status;
        Side side;
        QString words;
    };
    const Row rows[] = {
        {"InPlaceOfTwoNames", textdes::encryptFile(key, path(QStringLiteral("h1"))), Status::MultipleLinks,
         Side::Output, QStringLiteral("it has 2 names")},
        {"OntoOneOfTwoNames",
         textdes::encryptFile(key, path(QStringLiteral("plain")), path(QStringLiteral("h2"))),
         Status::MultipleLinks, Side::Output, QStringLiteral("it has 2 names")},
        {"OneFileTwoNames", textdes::encryptFile(key, path(QStringLiteral("h1")), path(QStringLiteral("h2"))),
         Status::OutputIsInput, Side::Output, QStringLiteral("it is the input file")},
        {"DanglingLink",
         textdes::encryptFile(key, path(QStringLiteral("plain")), path(QStringLiteral("dangling"))),
         Status::DanglingLink, Side::Output, QStringLiteral("not writing through a symbolic link")},
        {"LongInput", textdes::encryptFile(key, longName, path(QStringLiteral("out"))), Status::InputNotFound,
         Side::Input, QStringLiteral(": File name too long")},
        {"LongOutput", textdes::encryptFile(key, path(QStringLiteral("plain")), longName),
         Status::OutputNotWritable, Side::Output, QStringLiteral(": File name too long")},
        {"UnderAFileAsIfAFolder",
         textdes::encryptFile(key, path(QStringLiteral("plain")), path(QStringLiteral("plain/out"))),
         Status::OutputNotWritable, Side::Output, QStringLiteral("plain/out: Not a directory")},
        {"MissingInput",
         textdes::encryptFile(key, path(QStringLiteral("missing")), path(QStringLiteral("out"))),
         Status::InputNotFound, Side::Input, QStringLiteral("missing: No such file or directory")},
        {"ClosedOutput",
         textdes::encryptFile(key, path(QStringLiteral("plain")), QStringLiteral("/dev/fd/%1").arg(closed)),
         Status::OutputNotWritable, Side::Output, QStringLiteral(": Bad file descriptor")},
        {"ClosedInput",
         textdes::encryptFile(key, QStringLiteral("/dev/fd/%1").arg(closed), path(QStringLiteral("out"))),
         Status::InputReadError, Side::Input, QStringLiteral(": Bad file descriptor")},
        {"ReadOnlyDescriptorAsOutput",
         textdes::encryptFile(key, path(QStringLiteral("plain")), QStringLiteral("/dev/fd/%1").arg(readOnly)),
         Status::OutputNotWritable, Side::Output, QStringLiteral(": Bad file descriptor")},
        {"Replaced", textdes::encryptFile(key, path(QStringLiteral("h1")), {}, {{}, Links::Replace}),
         Status::Ok, Side::None, QString()},
    };
    ::close(readOnly);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.result.status, row.status);
        EXPECT_EQ(row.result.side, row.side);
        EXPECT_TRUE(row.result.errorString.contains(row.words)) << row.result.errorString.toStdString();
    }
    // Replaced under the one name; the other holds what the file held.
    EXPECT_EQ(read(QStringLiteral("h2")), "old");
    EXPECT_EQ(read(QStringLiteral("h1")), textdes::encryptBytes(key, "old").text.toLatin1());
    EXPECT_EQ(read(QStringLiteral("read-only")), "old");
    EXPECT_EQ(entries(),
              QStringList({QStringLiteral("dangling"), QStringLiteral("h1"), QStringLiteral("h2"),
                           QStringLiteral("plain"), QStringLiteral("read-only")}));
}

// A full disk, on a tmpfs of 64 KiB that the test mounts: the system's
// reason, and the old output whole with nothing beside it.
TEST_F(FileRulesTest, AFullDiskLeavesTheOldOutput)
{
    const QString small = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    if (::geteuid() != 0
        || ::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root (and a system that lets it mount)";
    const QByteArray large = randomBytes(200 * 1024);
    write(QStringLiteral("large"), large);
    write(QStringLiteral("small/out"), "old");
    const textdes::FileResult encrypted
        = textdes::encryptFile(key, path(QStringLiteral("large")), path(QStringLiteral("small/out")));
    write(QStringLiteral("large.enc"), textdes::encryptBytes(key, large).text.toLatin1());
    const textdes::FileResult decrypted
        = textdes::decryptFile(key, path(QStringLiteral("large.enc")), path(QStringLiteral("small/out")));
    DES().DESEncryptFile(keyText, ivText, false, path(QStringLiteral("large")),
                         path(QStringLiteral("small/out")));
    const QByteArray out = read(QStringLiteral("small/out"));
    const QStringList left = QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ::umount(QFile::encodeName(small).constData());
    for (const textdes::FileResult& result : {encrypted, decrypted}) {
        EXPECT_EQ(result.status, Status::OutputNotWritable);
        EXPECT_EQ(result.side, Side::Output);
        EXPECT_TRUE(result.errorString.endsWith(QStringLiteral("small/out: No space left on device")))
            << result.errorString.toStdString();
    }
    EXPECT_EQ(out, "old");
    EXPECT_EQ(left, QStringList(QStringLiteral("out")));
}

#endif

// The callback sees the bytes read and the size, and stops the operation at
// the next piece when it returns false: Cancelled, the output as it was and
// nothing beside it.
TEST_F(FileRulesTest, ProgressSeesTheBytesAndMayStop)
{
    const QByteArray large = randomBytes(5 << 20);
    write(QStringLiteral("plain"), large);
    write(QStringLiteral("cipher"), textdes::encryptBytes(key, large).text.toLatin1());
    write(QStringLiteral("out"), "old");
    const auto in = [&](const char* name) { return path(QString::fromLatin1(name)); };
    const QString out = path(QStringLiteral("out"));

    using Operation = std::function<textdes::FileResult(const FileOptions&)>;
    const std::vector<std::pair<const char*, Operation>> operations = {
        {"plain", [&](const FileOptions& o) { return textdes::encryptFile(key, in("plain"), out, {}, o); }},
        {"cipher", [&](const FileOptions& o) { return textdes::decryptFile(key, in("cipher"), out, {}, o); }},
        {"cipher",
         [&](const FileOptions& o) {
             const textdes::BytesResult result = textdes::decryptFile(key, in("cipher"), {}, o);
             return textdes::FileResult{result.status, result.errorString, textdes::Side::None};
         }},
    };
    for (const auto& [input, operation] : operations) {
        SCOPED_TRACE(input);
        std::vector<std::pair<qint64, qint64>> seen;
        const textdes::FileResult stopped = operation({[&](qint64 done, qint64 total) {
            seen.emplace_back(done, total);
            return seen.size() < 2;
        }});
        EXPECT_EQ(stopped.status, Status::Cancelled);
        EXPECT_EQ(read(QStringLiteral("out")), "old");
        EXPECT_EQ(entries(),
                  QStringList({QStringLiteral("cipher"), QStringLiteral("out"), QStringLiteral("plain")}));
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_LT(seen[0].first, seen[1].first);

        seen.clear();
        ASSERT_TRUE(operation({[&](qint64 done, qint64 total) {
            seen.emplace_back(done, total);
            return true;
        }}));
        const qint64 size = QFileInfo(path(QString::fromLatin1(input))).size();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), std::make_pair(size, size));
        write(QStringLiteral("out"), "old");
    }
}

} // namespace
