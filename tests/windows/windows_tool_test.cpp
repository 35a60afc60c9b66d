// SPDX-License-Identifier: MIT
//
// The tool and the file operations as Windows gives them their streams, run
// under Wine: binary bytes through pipes both ways against openssl enc, the
// devices Windows names in every folder (NUL, CON, \\.\NUL) as outputs, and
// text in the console's code page where there is no console.
#include "tool/openssl_fixture.h"
#include "tool/tool_runner.h"

#include <textdes/textdes.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using namespace textdes::testing;

// The bytes a text-mode stream would change: Ctrl-Z, which ends a text
// file, CR LF, a lone CR and LF, and NUL; then more than one piece of the
// library's reading.
QByteArray binaryPlaintext()
{
    return QByteArray("\x1a"
                      "first\r\nsecond\rthird\n\x00\x1a\r\n",
                      24)
        + randomBytes(70000) + "\r\n\x1a";
}

class WindowsPipeTest : public OpensslRoundTripTest {
protected:
    // openssl enc reading the plaintext from a file, as it reads any bytes.
    QByteArray sealedByOpenssl(const QByteArray& plaintext, const QStringList& format)
    {
        write(QStringLiteral("plain"), plaintext);
        return opensslEnc(QStringList{QStringLiteral("-e"), QStringLiteral("-des-cbc"), QStringLiteral("-K"),
                                      QString::fromStdString(keyHex), QStringLiteral("-iv"),
                                      QString::fromStdString(ivHex), QStringLiteral("-in"),
                                      path(QStringLiteral("plain"))}
                          + format);
    }
};

// "-" as IN and as OUT of encrypt-file and decrypt-file: each byte passes
// as it is, Base64 and raw ciphertext alike, and is what openssl seals.
TEST_F(WindowsPipeTest, BinaryBytesThroughPipesRoundTripAsOpensslSealsThem)
{
    const QByteArray plaintext = binaryPlaintext();
    const struct {
        const char* name;
        QStringList ours;
        QStringList theirs;
    } formats[] = {{"base64", {}, {QStringLiteral("-a"), QStringLiteral("-A")}},
                   {"raw", {QStringLiteral("--format"), QStringLiteral("raw")}, {}}};
    for (const auto& format : formats) {
        SCOPED_TRACE(format.name);
        const QByteArray expected = sealedByOpenssl(plaintext, format.theirs);
        ASSERT_FALSE(expected.isEmpty());
        const auto tool = [&](const QStringList& arguments, const QByteArray& input) {
            return runTool(format.ours + arguments, keyAndIv, input);
        };
        const QString sealedPath = path(QStringLiteral("sealed.enc"));
        const QString openedPath = path(QStringLiteral("opened"));

        const Result toFile
            = tool({QStringLiteral("encrypt-file"), QStringLiteral("-"), sealedPath}, plaintext);
        EXPECT_EQ(toFile.status, 0) << toFile.err.toStdString();
        EXPECT_EQ(read(QStringLiteral("sealed.enc")).trimmed(), expected.trimmed());

        const Result piped
            = tool({QStringLiteral("encrypt-file"), QStringLiteral("-"), QStringLiteral("-")}, plaintext);
        EXPECT_EQ(piped.status, 0) << piped.err.toStdString();
        EXPECT_EQ(piped.out.trimmed().toHex(), expected.trimmed().toHex());

        const Result fromPipe
            = tool({QStringLiteral("decrypt-file"), QStringLiteral("-"), openedPath}, expected);
        EXPECT_EQ(fromPipe.status, 0) << fromPipe.err.toStdString();
        EXPECT_EQ(read(QStringLiteral("opened")).toHex(), plaintext.toHex());

        const Result toPipe = tool({QStringLiteral("decrypt-file"), sealedPath, QStringLiteral("-")}, {});
        EXPECT_EQ(toPipe.status, 0) << toPipe.err.toStdString();
        EXPECT_EQ(toPipe.out.toHex(), plaintext.toHex());

        const Result both = tool({QStringLiteral("decrypt-file"), QStringLiteral("-")}, expected);
        EXPECT_EQ(both.status, 0) << both.err.toStdString();
        EXPECT_EQ(both.out.toHex(), plaintext.toHex());
    }
    EXPECT_EQ(entries(),
              (QStringList{QStringLiteral("opened"), QStringLiteral("plain"), QStringLiteral("sealed.enc")}));
}

// Into a file from a pipe, the file is replaced only by a whole, good
// result: a bad decrypt at the end leaves the old one, and no save file.
TEST_F(WindowsPipeTest, AFileFromAPipeIsReplacedOnlyWhenAllWentWell)
{
    write(QStringLiteral("kept"), "the old contents");
    const QByteArray sealed
        = sealedByOpenssl(binaryPlaintext(), {QStringLiteral("-a"), QStringLiteral("-A")});
    const Result wrongKey
        = runTool({QStringLiteral("--key"), QStringLiteral("otherkey"), QStringLiteral("decrypt-file"),
                   QStringLiteral("-"), path(QStringLiteral("kept"))},
                  {"TEXTDES_IV=initvect"}, sealed);
    EXPECT_EQ(wrongKey.status, 1);
    EXPECT_TRUE(wrongKey.err.contains("bad decrypt")) << wrongKey.err.toStdString();
    EXPECT_EQ(read(QStringLiteral("kept")), "the old contents");

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const Result folder = runTool(
        {QStringLiteral("encrypt-file"), QStringLiteral("-"), path(QStringLiteral("folder"))}, keyAndIv, "x");
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err.toStdString(),
              said("cannot write " + path(QStringLiteral("folder")).toStdString() + ": it is a folder"));
    EXPECT_EQ(entries(),
              (QStringList{QStringLiteral("folder"), QStringLiteral("kept"), QStringLiteral("plain")}));
}

// Run in the test's folder, where a device's name is also a file's. The
// tool's path, without a drive letter, is made whole first: from another
// drive it would name nothing.
class WindowsDeviceTest : public FolderFixture {
protected:
    void SetUp() override
    {
        FolderFixture::SetUp();
        m_tool = QFileInfo(tool).absoluteFilePath();
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    Result runHere(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environmentWith(keyAndIv));
        process.start(m_tool, arguments);
        EXPECT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
        process.closeWriteChannel();
        return finished(process);
    }

private:
    QString m_tool;
    QString m_previous;
};

// The null device under the names Windows gives it in every folder,
// written directly as /dev/null is, by the tool and the reporting API, and
// read as the empty input: nothing is made in the folder, no save file is
// left.
TEST_F(WindowsDeviceTest, TheNullDeviceIsWrittenUnderEachOfItsNames)
{
    write(QStringLiteral("plain"), binaryPlaintext());
    const textdes::Key key = textdes::Key::fromText(QStringLiteral("8bytekey"), QStringLiteral("initvect"));
    ASSERT_EQ(textdes::encryptFile(key, path(QStringLiteral("plain")), path(QStringLiteral("sealed"))).status,
              textdes::Status::Ok);
    const QStringList before = entries();
    // Wine, as Windows before 11, takes "NUL.txt" for the device too.
    for (const QString& device : {QStringLiteral("NUL"), QStringLiteral("nul"), QStringLiteral("\\\\.\\NUL"),
                                  QStringLiteral("NUL.txt"), path(QStringLiteral("NUL"))}) {
        SCOPED_TRACE(device.toStdString());
        const Result sealed = runHere({QStringLiteral("encrypt-file"), QStringLiteral("plain"), device});
        EXPECT_EQ(sealed.status, 0) << sealed.err.toStdString();
        EXPECT_EQ(sealed.err, QByteArray());
        const Result opened = runHere({QStringLiteral("decrypt-file"), QStringLiteral("sealed"), device});
        EXPECT_EQ(opened.status, 0) << opened.err.toStdString();
        const textdes::FileResult encrypted = textdes::encryptFile(key, QStringLiteral("plain"), device);
        EXPECT_EQ(encrypted.status, textdes::Status::Ok) << encrypted.errorString.toStdString();
        const textdes::FileResult decrypted = textdes::decryptFile(key, QStringLiteral("sealed"), device);
        EXPECT_EQ(decrypted.status, textdes::Status::Ok) << decrypted.errorString.toStdString();
        // printf '' | openssl enc -des-cbc -K 38627974656b6579 -iv 696e697476656374 -a -A
        const Result empty = runHere({QStringLiteral("encrypt-file"), device, QStringLiteral("-")});
        EXPECT_EQ(empty.out, "8A28BqM1fAc=") << empty.err.toStdString();
        EXPECT_EQ(entries(), before);
    }
}

// CON is the console, whatever standard output is: with one, written as a
// device; without one, refused in the system's words, and never made a file.
TEST_F(WindowsDeviceTest, TheConsoleIsADeviceNeverAFile)
{
    write(QStringLiteral("plain"), "Hello");
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    const bool hasConsole = console != INVALID_HANDLE_VALUE;
    if (hasConsole)
        CloseHandle(console);
    const textdes::Key key = textdes::Key::fromText(QStringLiteral("8bytekey"), QStringLiteral("initvect"));
    const textdes::FileResult written
        = textdes::encryptFile(key, QStringLiteral("plain"), QStringLiteral("CON"));
    if (hasConsole)
        EXPECT_EQ(written.status, textdes::Status::Ok) << written.errorString.toStdString();
    else
        EXPECT_FALSE(written.errorString.contains(QStringLiteral("Invalid name")))
            << written.errorString.toStdString();
    EXPECT_EQ(entries(), QStringList{QStringLiteral("plain")});
}

// A program started without a console (by a service, or detached from
// one, its streams redirected) has no console code page: --encoding
// console reads the one cmd would have, the OEM code page, and says so.
TEST(WindowsConsoleTest, WithoutAConsoleTheOemCodePageIsReadAndSaidSo)
{
    // printf 'h\xc3\xa9llo\n' | openssl enc -des-cbc -K 38627974656b6579 -iv 696e697476656374 -a -A
    const QByteArray ciphertext = "MwZZq1pBAwI=\n";
    const std::wstring text = L"h\u00e9llo\n";
    QByteArray bytes(16, '\0');
    bytes.resize(WideCharToMultiByte(GetOEMCP(), 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                     bytes.size(), nullptr, nullptr));
    ASSERT_EQ(bytes.size(), 6);

    QProcess process;
    process.setProcessEnvironment(environmentWith(keyAndIv));
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
        arguments->flags = (arguments->flags & ~CREATE_NO_WINDOW) | DETACHED_PROCESS;
    });
    process.start(tool, {QStringLiteral("--encoding"), QStringLiteral("console"), QStringLiteral("encrypt")});
    ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    process.write(bytes);
    process.closeWriteChannel();
    const Result detached = finished(process);
    EXPECT_EQ(detached.status, 0) << detached.err.toStdString();
    EXPECT_EQ(detached.out, ciphertext);
    EXPECT_EQ(detached.err.toStdString(),
              warning("no console to take the code page of: the text is read in the OEM code page, "
                      + std::to_string(GetOEMCP())));
}

} // namespace
