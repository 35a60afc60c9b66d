// SPDX-License-Identifier: MIT
//
// The tool as Unix tools are used: a table of shell commands, each run in a
// fresh folder, with the exit status, the messages and every entry of the
// folder afterwards; then what a table cannot hold (a gibibyte through the
// standard streams under a memory limit, an interrupt, a terminal).
#include "support/named_row.h"
#include "support/table_test.h"
#include "tool/tool_as_another_user.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <map>
#include <string>
#include <thread>
#include <utility>

namespace {

const QString tool = QStringLiteral(TEXTDES_TOOL);
const std::string name = TEXTDES_TOOL_NAME;

std::string said(const std::string& message)
{
    return name + ": " + message + "\n";
}

std::string usage(const std::string& message)
{
    return said(message + " (see " + name + " --help)");
}

struct Result {
    std::string out;
    std::string err;
    int status = -1; // -1 when ended by a signal
};

// A row: shell commands run by /bin/sh in a fresh folder, with $T the tool,
// $M a folder beside it for notes, TEXTDES_KEY=8bytekey and
// TEXTDES_IV=initvect, and what they give. Each field is set by name.
struct Case : textdes::testing::NamedRow<Case> {
    bool anotherUser = false;      // $U runs the tool as a user who is not root
    std::string prerequisite = ""; // run first; the row is skipped, with its output, if it fails
    std::string setup = "";        // run next; must succeed
    std::string command = "";      // its standard output, error and status are checked
    int status = 0;
    std::string out = "";
    std::string err = ""; // "@" stands for the folder
    // Every entry afterwards: a link is "-> target", a folder "name/", and
    // "*" any contents; "@" stands for the folder.
    std::map<std::string, std::string> files;
    std::string check = "";   // run last; must succeed, and says why not
    std::string cleanup = ""; // run at the end whatever happened

    Case byAnotherUser() const { return set(&Case::anotherUser, true); }
    Case needs(std::string value) const { return set(&Case::prerequisite, std::move(value)); }
    Case given(std::string value) const { return set(&Case::setup, std::move(value)); }
    Case runs(std::string value) const { return set(&Case::command, std::move(value)); }
    Case exits(int value) const { return set(&Case::status, value); }
    Case prints(std::string value) const { return set(&Case::out, std::move(value)); }
    Case says(std::string value) const { return set(&Case::err, std::move(value)); }
    Case leaves(std::map<std::string, std::string> value) const
    {
        return set(&Case::files, std::move(value));
    }
    Case checks(std::string value) const { return set(&Case::check, std::move(value)); }
    Case then(std::string value) const { return set(&Case::cleanup, std::move(value)); }

private:
    template <typename Field>
    Case set(Field Case::*field, Field value) const
    {
        Case copy = *this;
        copy.*field = std::move(value);
        return copy;
    }
};

Case row(std::string name)
{
    Case c;
    c.name = std::move(name);
    return c;
}

QProcessEnvironment environment(const QString& notes, const QString& anotherUser = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* ours :
         {"TEXTDES_KEY", "TEXTDES_IV", "TEXTDES_KEY_HEX", "TEXTDES_IV_HEX", "TEXTDES_PASS"})
        environment.remove(QString::fromLatin1(ours));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("TEXTDES_KEY"), QStringLiteral("8bytekey"));
    environment.insert(QStringLiteral("TEXTDES_IV"), QStringLiteral("initvect"));
    environment.insert(QStringLiteral("T"), tool);
    environment.insert(QStringLiteral("M"), notes);
    if (!anotherUser.isEmpty())
        environment.insert(QStringLiteral("U"), anotherUser);
    return environment;
}

Result shell(const std::string& script, const QString& folder, const QString& notes,
             const QString& anotherUser = QString())
{
    QProcess process;
    process.setProcessEnvironment(environment(notes, anotherUser));
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(script)});
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120 * 1000)) << "did not finish: " << script;
    return {process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString(),
            process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

std::map<std::string, std::string> entriesOf(const QString& folder)
{
    std::map<std::string, std::string> entries;
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const std::string entryName = entry.fileName().toStdString();
        if (entry.isSymLink()) {
            entries[entryName] = "-> " + QFile::symLinkTarget(entry.filePath()).toStdString();
        } else if (entry.isDir()) {
            entries[entryName + "/"] = "";
        } else {
            QFile file(entry.filePath());
            entries[entryName]
                = file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<unreadable>";
        }
    }
    return entries;
}

class UnixFilesTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(m_notes.isValid());
    }

    void TearDown() override
    {
        if (!GetParam().cleanup.empty())
            shell(GetParam().cleanup);
    }

    Result shell(const std::string& script) const
    {
        return ::shell(script, m_folder.path(), m_notes.path(), m_anotherUser.command());
    }

    QTemporaryDir m_folder;
    QTemporaryDir m_notes;
    textdes::testing::ToolAsAnotherUser m_anotherUser;
};

TEST_P(UnixFilesTest, GivesItsStatusMessagesAndFiles)
{
    const Case& c = GetParam();
    const QString folder = m_folder.path();
    if (c.anotherUser) {
        const std::string whyNot = m_anotherUser.prepare(tool, folder);
        if (!whyNot.empty())
            GTEST_SKIP() << whyNot;
        ASSERT_FALSE(HasFailure());
    }
    if (!c.prerequisite.empty()) {
        const Result needed = shell(c.prerequisite);
        if (needed.status != 0)
            GTEST_SKIP() << "needs " << c.prerequisite << ": " << needed.out << needed.err;
    }
    const Result prepared = shell(c.setup);
    ASSERT_EQ(prepared.status, 0) << prepared.err;

    const Result result = shell(c.command);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, QString::fromStdString(c.err).replace(QLatin1Char('@'), folder).toStdString());
    EXPECT_EQ(result.status, c.status);
    std::map<std::string, std::string> expected;
    std::map<std::string, std::string> entries = entriesOf(folder);
    for (const auto& [entry, contents] : c.files) {
        expected[entry] = QString::fromStdString(contents).replace(QLatin1Char('@'), folder).toStdString();
        if (contents == "*" && entries.count(entry) != 0)
            entries[entry] = "*";
    }
    EXPECT_EQ(entries, expected);
    if (!c.check.empty()) {
        const Result checked = shell(c.check);
        EXPECT_EQ(checked.status, 0) << c.check << ": " << checked.out << checked.err;
    }
}

const std::string hello
    = "8SoGNgjKSVI="; // "Hello" under 8bytekey and initvect, as openssl enc -a -A writes it
const std::string secret = "lp/oKH8xiZg="; // "secret"
const std::string emptyCiphertext = said("the ciphertext is empty: no encryption with padding makes that");
const std::string linkedFile = ": it has 2 names (hard links), which would go on holding what it holds now; "
                               "--replace-links replaces it all the same";
const std::string badDecrypt = "bad decrypt: wrong key or IV, or damaged ciphertext";
const std::string knownCiphers
    = ": textdes knows des-cbc, des-ecb, des-ede-cbc, des-ede, des-ede3-cbc and des-ede3";

const Case cases[] = {
    // A path naming a descriptor the process holds is written through it.
    row("DevStdoutAppendedToALog")
        .given("echo old > log; stat -c %i log > \"$M/inode\"; printf " + hello + " > p.enc")
        .runs("{ echo before; \"$T\" decrypt-file p.enc /dev/stdout; echo after; } >> log")
        .leaves({{"log", "old\nbefore\nHelloafter\n"}, {"p.enc", hello}})
        .checks("test \"$(stat -c %i log)\" = \"$(cat \"$M/inode\")\""),
    row("DevStdoutOfEncryption")
        .given("echo old > log; printf Hello > p")
        .runs("{ \"$T\" encrypt-file p /dev/stdout; echo; } >> log")
        .leaves({{"log", "old\n" + hello + "\n"}, {"p", "Hello"}}),
    row("DevStderrAppendedToALog")
        .given("echo old > log; stat -c %i log > \"$M/inode\"; printf " + hello + " > p.enc")
        .runs("\"$T\" decrypt-file p.enc /dev/stderr 2>> log")
        .leaves({{"log", "old\nHello"}, {"p.enc", hello}})
        .checks("test \"$(stat -c %i log)\" = \"$(cat \"$M/inode\")\""),

    // "-" both ways.
    row("DashIsStandardInputForText").runs("printf Hello | \"$T\" encrypt -").prints(hello + "\n"),
    row("DashIsStandardInputForAFile")
        .runs("printf Hello | \"$T\" encrypt-file - c.enc")
        .leaves({{"c.enc", hello}}),
    row("DashIsStandardOutputForAFile")
        .given("printf Hello > p")
        .runs("\"$T\" encrypt-file p - | \"$T\" decrypt-file - -")
        .prints("Hello")
        .leaves({{"p", "Hello"}}),

    // Permission bits and owners.
    row("ModesOfAPrivateFileKeptBothWays")
        .given("printf Hello > p; chmod 600 p")
        .runs("umask 022; \"$T\" encrypt-file p c && \"$T\" decrypt-file c d")
        .leaves({{"p", "Hello"}, {"c", hello}, {"d", "Hello"}})
        .checks("test \"$(stat -c %a c) $(stat -c %a d)\" = '600 600'"),
    row("NewOutputMaskedByTheUmask")
        .given("printf Hello > p; chmod 644 p")
        .runs("umask 077; \"$T\" encrypt-file p c")
        .leaves({{"p", "Hello"}, {"c", hello}})
        .checks("test \"$(stat -c %a c)\" = 600"),
    row("ReplacedOutputKeepsItsOwnerAndMode")
        .needs("test \"$(id -u)\" = 0")
        .given("printf Hello > p; printf old > c; chown nobody c; chmod 640 c")
        .runs("\"$T\" encrypt-file p c")
        .leaves({{"p", "Hello"}, {"c", hello}})
        .checks("test \"$(stat -c %U:%a c)\" = nobody:640"),

    // Hard links.
    row("InPlaceOfAFileWithTwoNames")
        .given("printf secret > h1; ln h1 h2")
        .runs("\"$T\" encrypt-file h1")
        .exits(1)
        .says(said("cannot write h1" + linkedFile))
        .leaves({{"h1", "secret"}, {"h2", "secret"}}),
    row("IntoAFileWithTwoNames")
        .given("printf " + hello + " > p.enc; printf old > o1; ln o1 o2")
        .runs("\"$T\" decrypt-file p.enc o1")
        .exits(1)
        .says(said("cannot write o1" + linkedFile))
        .leaves({{"p.enc", hello}, {"o1", "old"}, {"o2", "old"}}),
    row("TwoNamesOfOneFileAreOne")
        .given("printf secret > h1; ln h1 h2")
        .runs("\"$T\" encrypt-file h1 h2")
        .exits(1)
        .says(said("cannot write h2: it is the input file h1"))
        .leaves({{"h1", "secret"}, {"h2", "secret"}}),
    row("ReplaceLinksSaysWhatTheOtherNameHolds")
        .given("printf secret > h1; ln h1 h2")
        .runs("\"$T\" --replace-links encrypt-file h1")
        .says(said("warning: h1 had another name (a hard link), which still holds its old contents"))
        .leaves({{"h1", secret}, {"h2", "secret"}}),

    // No ciphertext at all.
    row("EmptyCiphertextFile")
        .given(": > empty.enc; printf important > important.txt")
        .runs("\"$T\" decrypt-file empty.enc important.txt")
        .exits(1)
        .says(emptyCiphertext)
        .leaves({{"empty.enc", ""}, {"important.txt", "important"}}),
    row("BlankCiphertextFile")
        .given("printf ' \\n\\t' > blank.enc")
        .runs("\"$T\" decrypt-file blank.enc")
        .exits(1)
        .says(emptyCiphertext)
        .leaves({{"blank.enc", " \n\t"}}),
    row("EmptyArgument").runs("\"$T\" decrypt ''").exits(1).says(emptyCiphertext),
    row("EmptyStandardInput").runs("\"$T\" decrypt < /dev/null").exits(1).says(emptyCiphertext),
    row("EmptyWithoutPaddingIsEmpty").runs("\"$T\" --padding none decrypt ''"),

    // A written file that cannot be synced is a failure, and OUT stays.
    row("SyncFailure")
        .needs("strace -f -qq -o /dev/null true")
        .given("printf Hello > p; printf old > o")
        // LeakSanitizer, in a sanitizer build, cannot work under ptrace.
        .runs("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq -o /dev/null "
              "-e inject=fdatasync:error=EIO \"$T\" encrypt-file p o")
        .exits(1)
        .says(said("cannot write o: Input/output error"))
        .leaves({{"p", "Hello"}, {"o", "old"}}),

    // The system's reason for each failure.
    row("FullDisk")
        .needs("test \"$(id -u)\" = 0 && mkdir small && mount -t tmpfs -o size=64k tmpfs small")
        .given("head -c 100000 /dev/zero > p")
        .runs("\"$T\" encrypt-file p small/out.enc")
        .exits(1)
        .says(said("cannot write small/out.enc: No space left on device"))
        .leaves({{"p", std::string(100000, '\0')}, {"small/", ""}})
        .checks("test -z \"$(ls -A small)\"")
        .then("umount small"),
    row("LongName")
        .given("printf Hello > p")
        .runs("\"$T\" encrypt-file p " + std::string(300, 'x'))
        .exits(1)
        .says(said("cannot write " + std::string(300, 'x') + ": File name too long"))
        .leaves({{"p", "Hello"}}),
    row("LongInputName")
        .runs("\"$T\" encrypt-file " + std::string(300, 'x') + " out")
        .exits(1)
        .says(said("cannot read " + std::string(300, 'x') + ": File name too long")),
    // As root, who may write anywhere, the tool runs as nobody.
    row("FolderNotWritable")
        .byAnotherUser()
        .given("printf Hello > p; chmod 644 p; mkdir ro; printf old > ro/out; chmod 666 ro/out; "
               "chmod 555 ro")
        .runs("\"$U\" encrypt-file p ro/out")
        .exits(1)
        .says(said("cannot write ro/out: Permission denied: the folder @/ro may not be written"))
        .leaves({{"p", "Hello"}, {"ro/", ""}})
        .checks("test \"$(cat ro/out)\" = old")
        .then("chmod 755 ro"),
    row("ClosedStandardInput")
        .runs("\"$T\" encrypt <&-")
        .exits(1)
        .says(said("cannot read standard input: Bad file descriptor")),
    row("ClosedStandardInputAsAFile")
        .runs("\"$T\" encrypt-file - out <&-")
        .exits(1)
        .says(said("cannot read standard input: Bad file descriptor")),
    row("ClosedStandardOutput")
        .runs("\"$T\" encrypt Hello >&-")
        .exits(1)
        .says(said("cannot write standard output: Bad file descriptor")),
    row("ClosedStandardOutputOfAFile")
        .given("printf " + hello + " > p.enc")
        .runs("\"$T\" decrypt-file p.enc >&-")
        .exits(1)
        .says(said("cannot write standard output: Bad file descriptor"))
        .leaves({{"p.enc", hello}}),

    // A failed allocation: one message and status 1, not an abort. Into a
    // held descriptor the library keeps the whole plaintext, to check it
    // before it writes, which 300 MB of it cannot get under the limit.
    row("OutOfMemoryIsOneMessage")
        .needs("ulimit -v 150000 && \"$T\" encrypt x > /dev/null")
        .runs("head -c 400000000 /dev/zero | tr '\\0' A"
              " | (ulimit -v 150000; \"$T\" --padding none decrypt-file - /dev/fd/3 3> /dev/null)")
        .exits(1)
        .says(said("out of memory")),

    // Symbolic links.
    row("DanglingLinkRefused")
        .given("printf Hello > p; ln -s nowhere out")
        .runs("\"$T\" encrypt-file p out")
        .exits(1)
        .says(
            said("cannot write out: not writing through a symbolic link to @/nowhere, which does not exist"))
        .leaves({{"p", "Hello"}, {"out", "-> @/nowhere"}}),
    row("LinkToAFileReplacesIt")
        .given("printf Hello > p; printf old > real; ln -s real out")
        .runs("\"$T\" encrypt-file p out")
        .leaves({{"p", "Hello"}, {"real", hello}, {"out", "-> @/real"}}),

    // Messages: one line, what was typed.
    row("UnknownOptionNamedWhole")
        .runs("\"$T\" encrypt -hello")
        .exits(2)
        .says(usage("unknown option '-hello'")),
    row("LineBreakEscaped")
        .runs("\"$T\" --cipher \"$(printf 'a\\nb')\" encrypt x")
        .exits(2)
        .says(usage("unknown cipher \"a\\nb\"" + knownCiphers)),
    row("BytesNotUtf8Escaped")
        .runs("\"$T\" --cipher \"$(printf 'a\\377\\001')\" encrypt x")
        .exits(2)
        .says(usage("unknown cipher \"a\\xff\\x01\"" + knownCiphers)),

    // A plaintext to a stream: a small one only once known good, a large
    // one as it comes, with a word at the end when it is to be discarded.
    row("SmallBadDecryptPrintsNothing")
        .given("printf " + hello + " > p.enc")
        .runs("\"$T\" --key wrongkey decrypt-file p.enc")
        .exits(1)
        .says(said(badDecrypt))
        .leaves({{"p.enc", hello}}),
    row("LargeBadDecryptSaysToDiscard")
        .given("head -c 5000000 /dev/zero > z; \"$T\" encrypt-file z z.enc; rm z")
        .runs("\"$T\" --key wrongkey decrypt-file z.enc | wc -c | tr -d ' \\n' > \"$M/count\"")
        .says(said(badDecrypt + " (what was written to standard output is to be discarded)"))
        .leaves({{"z.enc", "*"}})
        .checks("test \"$(cat \"$M/count\")\" -gt 4000000"),

    // --each-line --out writes a file as encrypt-file does: modes, owners, links.
    row("EachLineKeepsModesAsTheFileCommands")
        .given("printf 'Hello\\n' > p; chmod 600 p; printf old > c; chmod 640 c")
        .runs("umask 022; \"$T\" encrypt --each-line --in p --out n && \"$T\" encrypt --each-line --in p "
              "--out c")
        .leaves({{"p", "Hello\n"}, {"n", "8SoGNgjKSVI=\n"}, {"c", "8SoGNgjKSVI=\n"}})
        .checks("test \"$(stat -c %a n) $(stat -c %a c)\" = '600 640'"),
    row("EachLineReplacedOutputKeepsItsOwner")
        .needs("test \"$(id -u)\" = 0")
        .given("printf 'Hello\\n' > p; printf old > c; chown nobody c; chmod 640 c")
        .runs("\"$T\" encrypt --each-line --in p --out c")
        .leaves({{"p", "Hello\n"}, {"c", "8SoGNgjKSVI=\n"}})
        .checks("test \"$(stat -c %U:%a c)\" = nobody:640"),
    row("EachLineOutputWithTwoNames")
        .given("printf 'Hello\\n' > p; printf old > h1; ln h1 h2")
        .runs("\"$T\" encrypt --each-line --in p --out h1")
        .exits(1)
        .says(said("cannot write h1" + linkedFile))
        .leaves({{"p", "Hello\n"}, {"h1", "old"}, {"h2", "old"}}),
    row("EachLineOutputWithTwoNamesReplaced")
        .given("printf 'Hello\\n' > p; printf old > h1; ln h1 h2")
        .runs("\"$T\" --replace-links encrypt --each-line --in p --out h1")
        .says(said("warning: h1 had another name (a hard link), which still holds its old contents"))
        .leaves({{"p", "Hello\n"}, {"h1", "8SoGNgjKSVI=\n"}, {"h2", "old"}}),
    row("EachLineIntoADeviceAsItStands")
        .given("printf 'Hello\\n' > p")
        .runs("\"$T\" encrypt --each-line --in p --out /dev/null")
        .leaves({{"p", "Hello\n"}}),
    row("EachLineWritesThroughADescriptorItHolds")
        .given("printf old > log; printf 'Hello\\n' > p")
        .runs("\"$T\" encrypt --each-line --in p --out /dev/fd/3 3>> log; "
              "\"$T\" encrypt --each-line --in p --out /dev/stderr 2>> log")
        .leaves({{"p", "Hello\n"}, {"log", "old8SoGNgjKSVI=\n8SoGNgjKSVI=\n"}}),
    row("EachLineIntoAMissingFolder")
        .given("printf 'Hello\\n' > p")
        .runs("\"$T\" encrypt --each-line --in p --out missing/out")
        .exits(1)
        .says(said("cannot write missing/out: the folder missing does not exist"))
        .leaves({{"p", "Hello\n"}}),
    row("EachLineOutputThroughALinkToNothing")
        .given("printf 'Hello\\n' > p; ln -s missing out")
        .runs("\"$T\" encrypt --each-line --in p --out out")
        .exits(1)
        .says(
            said("cannot write out: not writing through a symbolic link to @/missing, which does not exist"))
        .leaves({{"p", "Hello\n"}, {"out", "-> @/missing"}}),
};

INSTANTIATE_TEST_SUITE_P(Commands, UnixFilesTest, ::testing::ValuesIn(cases), textdes::testing::caseName);

// A gibibyte of plaintext from standard input to standard output under a
// limit of address space that the whole plaintext would pass more than three
// times over: the command works in pieces. The ciphertext is made on the fly
// as Base64 "A"s, zero bytes, which without padding decrypt as whole blocks.
TEST(ToolMemoryTest, AGibibyteThroughTheStandardStreamsWithinTheMark)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime reserves more address space than the limit";
#endif
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // 2^30 + 8 bytes: whole groups of three and whole blocks.
    const Result result = shell("head -c 1431655776 /dev/zero | tr '\\0' A"
                                " | (ulimit -v 300000; \"$T\" --padding none decrypt-file - > /dev/null)",
                                folder.path(), folder.path());
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// A file of 1.5 GB, sparse so that it costs no disk, being encrypted into
// an existing OUT.
class LongOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QFile big(path("big"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(1500000000));
        QFile out(path("out"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write("old contents"), 12);
    }

    QString path(const char* file) const { return m_folder.filePath(QString::fromLatin1(file)); }

    QByteArray out() const
    {
        QFile file(path("out"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QStringList entries() const
    {
        return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_folder;
};

// Stopped at the next piece through the progress callback, long before the
// file's end: OUT as it was, nothing left beside it, and the tool ended by
// the signal. The time from the signal to the end is recorded, not held to
// a mark (a loaded machine may stretch it); it was 11 ms where it was written.
TEST_F(LongOperationTest, AnInterruptStopsItAtTheNextPiece)
{
    QProcess process;
    process.setProcessEnvironment(environment(m_folder.path()));
    process.start(tool, {QStringLiteral("encrypt-file"), path("big"), path("out")});
    ASSERT_TRUE(process.waitForStarted());
    // The runner may ignore SIGINT (a background job); the tool inherits that.
    const auto previous = std::signal(SIGINT, SIG_DFL);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
    ASSERT_TRUE(process.waitForFinished(60000));
    RecordProperty("milliseconds_from_the_signal_to_the_end", static_cast<int>(clock.elapsed()));
    std::signal(SIGINT, previous);

    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(process.exitCode(), SIGINT);
    EXPECT_EQ(process.readAllStandardError(), QByteArray());
    EXPECT_EQ(out(), QByteArray("old contents"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("big"), QStringLiteral("out")}));
}

// On a terminal, long work shows its progress on standard error: percent,
// bytes and speed; --no-progress shows none. script(1) gives the tool a
// pseudo-terminal; timeout then interrupts it, which leaves OUT as it was.
TEST_F(LongOperationTest, ShowsItsProgressOnATerminal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("timeout")).isEmpty())
        GTEST_SKIP() << "no script or timeout command";
    const std::string run = "script -qec \"timeout -s INT 2.5 '$T' %s encrypt-file big out\" /dev/null";
    const auto screen = [&](const std::string& option) {
        std::string command = run;
        command.replace(command.find("%s"), 2, option);
        return shell(command, m_folder.path(), m_folder.path()).out;
    };

    const std::string shown = screen("");
    EXPECT_NE(shown.find('\r'), std::string::npos) << shown;
    EXPECT_NE(shown.find("% "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" of 1.40 GiB"), std::string::npos) << shown;
    EXPECT_NE(shown.find("MiB/s"), std::string::npos) << shown;
    EXPECT_EQ(screen("--no-progress"), "");
    EXPECT_EQ(out(), QByteArray("old contents"));
}

} // namespace
