// SPDX-License-Identifier: MIT
//
// encrypt --each-line and decrypt --each-line against openssl: each line's
// ciphertext is what openssl enc writes for that line alone, across the
// tool's batches and its read buffer; a passphrase's lines each with a salt
// of their own; and, on Unix, lines that stream out as they come in, memory
// bounded by a batch, and an interrupt that leaves OUT as it was.
#include "tool/openssl_fixture.h"
#include "tool/tool_runner.h"

#include "support/hex.h"
#include "support/named_row.h"
#include "support/openssl_oracle.h"
#include "support/table_test.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace textdes::testing;
using textdes::ByteVector;

// Lines of every kind a shell hands over: LF and CR LF, empty, a lone CR
// inside, characters beyond ASCII, a last line without a line end.
const QByteArray mixedLines = QByteArrayLiteral("Hello\r\n"
                                                "\n"
                                                "Grüße, one line of some length for a few blocks\n"
                                                "tab\there and a lone \r inside\r\n"
                                                "\r\n"
                                                "last without a line end");

struct CipherCase : NamedRow<CipherCase> {
    std::string ours;   // the tool's options
    std::string theirs; // openssl enc's cipher
    std::string key;    // in hex, for both
};

class EachLineOpensslTest : public OpensslRoundTripTest, public ::testing::WithParamInterface<CipherCase> {};

// Each line through openssl enc alone, the line end put back after it.
TEST_P(EachLineOpensslTest, EveryLineIsWhatOpensslEncWritesForItAlone)
{
    const CipherCase& row = GetParam();
    QByteArray expected;
    for (const QByteArray& piece : mixedLines.split('\n')) {
        const bool crlf = piece.endsWith('\r');
        const QByteArray line = crlf ? piece.chopped(1) : piece;
        if (!line.isEmpty())
            expected += openssl({}, line, QString::fromStdString(row.theirs), row.key);
        expected += crlf ? "\r\n" : "\n";
    }
    expected.chop(1); // the last line had none

    // ECB takes no IV: the tool warns of one given.
    const bool cbc = row.theirs.find("-cbc") != std::string::npos;
    const QStringList options
        = words(row.ours + " --key-hex " + row.key + (cbc ? " --iv-hex " + ivHex : std::string()));
    const Result sealed = runTool(options + words("encrypt --each-line"), {}, mixedLines);
    EXPECT_EQ(sealed.err.toStdString(), "");
    ASSERT_EQ(sealed.status, 0);
    EXPECT_EQ(sealed.out.toStdString(), expected.toStdString());

    const Result opened = runTool(options + words("decrypt --each-line"), {}, sealed.out);
    EXPECT_EQ(opened.err.toStdString(), "");
    EXPECT_EQ(opened.status, 0);
    EXPECT_EQ(opened.out.toStdString(), mixedLines.toStdString());
}

const CipherCase cipherCases[] = {
    {"DesCbc", "", "-des-cbc", keyHex},
    {"ThreeKeyCbc", "--cipher des-ede3-cbc", "-des-ede3-cbc",
     "0123456789abcdeffedcba987654321089abcdef01234567"},
    {"TwoKeyEcb", "--cipher des-ede", "-des-ede", "00112233445566778899aabbccddeeff"},
};

INSTANTIATE_TEST_SUITE_P(Ciphers, EachLineOpensslTest, ::testing::ValuesIn(cipherCases), caseName);

// With a passphrase each line is a passphrase text of its own, with its own
// salt, which openssl enc -d -pbkdf2 opens alone.
TEST_F(OpensslRoundTripTest, EachLineWithAPassphraseHasASaltOfItsOwn)
{
    const QByteArrayList lines = {"same", "same", "Grüße"};
    const Result sealed
        = runTool(words("--iter 1000 encrypt --each-line"), {"TEXTDES_PASS=secret"}, lines.join('\n') + '\n');
    EXPECT_EQ(sealed.err.toStdString(), "");
    ASSERT_EQ(sealed.status, 0);
    QByteArrayList ciphertexts = sealed.out.split('\n');
    ASSERT_EQ(ciphertexts.size(), 4);
    EXPECT_EQ(ciphertexts.takeLast(), QByteArray());
    EXPECT_NE(ciphertexts[0], ciphertexts[1]);
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(ciphertexts[i].startsWith("U2FsdGVkX1")) << ciphertexts[i].toStdString();
        EXPECT_EQ(opensslEnc(words("-d -des-cbc -pbkdf2 -iter 1000 -pass pass:secret -a -A"), ciphertexts[i]),
                  lines[i]);
    }
}

// The lines, their ciphertexts by libcrypto and the line ends, many more
// than a batch of the tool's and longer than its read buffer: lines of 0 to
// 200 bytes, some CR LF, and one line of 600 KB that spans reads. The first
// batches have no empty line, so that the tool hands them over as read.
struct ManyLines {
    QByteArray plaintext;
    QByteArray ciphertext;
};

ManyLines manyLines()
{
    std::mt19937 random(11);
    const ByteVector key = fromHex(keyHex);
    const ByteVector iv = fromHex(ivHex);
    ManyLines many;
    for (int i = 0; i < 12000; ++i) {
        const int shortest = i < 8192 ? 1 : 0;
        const int length = i == 6000 ? 600000 : shortest + static_cast<int>(random() % (201 - shortest));
        QByteArray line(length, '\0');
        for (char& c : line)
            c = static_cast<char>('!' + random() % 94);
        const char* end = random() % 4 == 0 ? "\r\n" : "\n";
        many.plaintext += line + end;
        if (!line.isEmpty()) {
            const ByteVector sealed = opensslBase64(opensslCipher(true, true, OpenSslPadding::Pkcs5, key, iv,
                                                                  ByteVector(line.begin(), line.end())));
            many.ciphertext
                += QByteArray(reinterpret_cast<const char*>(sealed.data()), static_cast<int>(sealed.size()));
        }
        many.ciphertext += end;
    }
    return many;
}

TEST_F(OpensslRoundTripTest, EachLineOfManyAcrossBatchesAndReads)
{
    const ManyLines many = manyLines();
    const std::vector<std::string> hexKey = {"TEXTDES_KEY_HEX=" + keyHex, "TEXTDES_IV_HEX=" + ivHex};

    const Result piped = runTool(words("encrypt --each-line"), hexKey, many.plaintext);
    EXPECT_EQ(piped.err.toStdString(), "");
    ASSERT_EQ(piped.status, 0);
    EXPECT_TRUE(piped.out == many.ciphertext) << "the ciphertexts differ from libcrypto's";

    write(QStringLiteral("lines.enc"), many.ciphertext);
    const Result filed = runTool({QStringLiteral("decrypt"), QStringLiteral("--each-line"),
                                  QStringLiteral("--in"), path(QStringLiteral("lines.enc")),
                                  QStringLiteral("--out"), path(QStringLiteral("lines.txt"))},
                                 hexKey);
    EXPECT_EQ(filed.err.toStdString(), "");
    EXPECT_EQ(filed.status, 0);
    EXPECT_TRUE(read(QStringLiteral("lines.txt")) == many.plaintext) << "the plaintexts differ";
}

#ifdef Q_OS_UNIX
// A line's result is written once the line is read, before the input ends:
// `tail -f log | textdes encrypt --each-line` shows each line as it comes.
TEST(EachLineStreamTest, ALineComesOutBeforeTheInputEnds)
{
    QProcess process;
    process.setProcessEnvironment(environmentWith(keyAndIv));
    process.start(tool, {QStringLiteral("encrypt"), QStringLiteral("--each-line")});
    ASSERT_TRUE(process.waitForStarted());
    process.write("Hello\n");
    QByteArray out;
    while (!out.endsWith('\n') && process.waitForReadyRead(10000))
        out += process.readAllStandardOutput();
    EXPECT_EQ(out, QByteArray("8SoGNgjKSVI=\n"));
    process.write("Grüße");
    process.closeWriteChannel();
    const Result rest = finished(process);
    EXPECT_EQ(rest.err.toStdString(), "");
    EXPECT_EQ(rest.status, 0);
    EXPECT_EQ(rest.out, QByteArray("WqZ/k/18vIs="));
}

// A million lines through a pipe under a limit of address space that the
// lines and their results held whole would pass: the command works a batch
// at a time.
TEST(EachLineStreamTest, AMillionLinesWithinTheMark)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime reserves more address space than the limit";
#endif
    const QString script
        = QStringLiteral("yes 012345678901234567890123456789012345678901234567 | head -n 1000000"
                         " | (ulimit -v 150000; \"$T\" encrypt --each-line) | sort | uniq -c");
    QProcessEnvironment environment = environmentWith(keyAndIv);
    environment.insert(QStringLiteral("T"), tool);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    const Result result = finished(process);
    EXPECT_EQ(result.err.toStdString(), "");
    EXPECT_EQ(result.out.simplified().toStdString(),
              "1000000 "
                  + runTool(words("encrypt 012345678901234567890123456789012345678901234567"), keyAndIv)
                        .out.simplified()
                        .toStdString());
}

class EachLineInterruptTest : public FolderFixture {};

// From a regular file into a regular OUT, an interrupt is held to the next
// batch, as encrypt-file holds it: OUT as it was, no save file beside it,
// and the tool ended by the signal.
TEST_F(EachLineInterruptTest, LeavesOutAsItWas)
{
    QByteArray lines;
    for (int i = 0; i < 2000000; ++i)
        lines += "0123456789012345678901234567890123456789012345678\n";
    write(QStringLiteral("lines"), lines);
    write(QStringLiteral("out"), "old contents");
    QProcess process;
    process.setProcessEnvironment(environmentWith(keyAndIv));
    process.start(tool,
                  {QStringLiteral("encrypt"), QStringLiteral("--each-line"), QStringLiteral("--in"),
                   path(QStringLiteral("lines")), QStringLiteral("--out"), path(QStringLiteral("out"))});
    ASSERT_TRUE(process.waitForStarted());
    // The runner may ignore SIGINT (a background job); the tool inherits that.
    const auto previous = std::signal(SIGINT, SIG_DFL);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
    ASSERT_TRUE(process.waitForFinished(60000));
    std::signal(SIGINT, previous);

    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(process.exitCode(), SIGINT);
    EXPECT_EQ(process.readAllStandardError(), QByteArray());
    EXPECT_EQ(read(QStringLiteral("out")), QByteArray("old contents"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("lines"), QStringLiteral("out")}));
}
#endif

} // namespace
