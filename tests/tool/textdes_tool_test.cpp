// The textdes tool run as a process: a table of invocations with their exact
// output, messages, exit status and the files they leave, and round trips
// with the openssl command. The ciphertexts in the table are openssl's.
#include "support/table_test.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

const QString tool = QStringLiteral(TEXTDES_TOOL);
const std::vector<std::string> keyAndIv = {"TEXTDES_KEY=8bytekey", "TEXTDES_IV=initvect"};

struct Result {
    QByteArray out;
    QByteArray err;
    int status = -1;
};

// Runs the tool with only the given variables of ours set, in a UTF-8 locale.
Result runTool(const QStringList& arguments, const std::vector<std::string>& variables,
               const QByteArray& input = {}, const QString& outputFile = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TEXTDES_KEY"));
    environment.remove(QStringLiteral("TEXTDES_IV"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (const std::string& variable : variables) {
        const QString text = QString::fromStdString(variable);
        const int equals = text.indexOf(QLatin1Char('='));
        environment.insert(text.left(equals), text.mid(equals + 1));
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(tool, arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000)) << "the tool did not finish";
    return {process.readAllStandardOutput(), process.readAllStandardError(),
            process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

// The folder every invocation starts from: file name -> contents; a name
// ending in "/" is an empty folder.
const std::map<std::string, std::string> fixture = {
    {"hello.txt", "Hello"},
    {"hello.enc", "8SoGNgjKSVI=\n"},
    {"latin1.enc", "uswO4FYhKTI="}, // "Grüße" in Latin-1
    {"junk.enc", "8SoG*gjKSVI="},
    {"key.txt", "8bytekey\r\nnot the key"},
    {"iv.txt", "initvect\n"},
    {"out.txt", "old contents"},
    {"folder/", ""},
};

struct Invocation {
    std::string name;
    std::vector<std::string> arguments; // "@" stands for the folder
    std::vector<std::string> environment = keyAndIv;
    std::string input = "";
    std::string out = "";
    std::string err = ""; // "@" stands for the folder
    int status = 0;
    std::string file = ""; // the one file the invocation writes, if any,
    std::string contents = ""; // and what it then holds
};

void PrintTo(const Invocation& invocation, std::ostream* out)
{
    *out << invocation.name;
}

const std::string badDecrypt = "textdes: bad decrypt: wrong key or IV, or damaged ciphertext\n";
const std::string seeHelp = " (see textdes --help)\n";

const std::vector<Invocation> invocations = {
    // Text.
    {"EncryptsAnArgument", {"encrypt", "Hello"}, keyAndIv, "", "8SoGNgjKSVI=\n"},
    {"EncryptsStandardInput", {"encrypt"}, keyAndIv, "Grüße", "WqZ/k/18vIs=\n"},
    {"EncryptsAFinalLineBreakToo", {"encrypt"}, keyAndIv, "Hello\n", "Q6SXtvS3mHw=\n"},
    {"EncryptsAByteOrderMark", {"encrypt"}, keyAndIv, "\xef\xbb\xbfhi", "1YNfo0fkqZo=\n"},
    {"EncryptsTheEmptyText", {"encrypt", ""}, keyAndIv, "", "\n"},
    {"DecryptsAnArgument", {"decrypt", "8SoGNgjKSVI="}, keyAndIv, "", "Hello"},
    {"DecryptsStandardInputIgnoringWhiteSpaceAround", {"decrypt"}, keyAndIv, " \t8SoGNgjKSVI=\r\n", "Hello"},
    {"DecryptsAByteOrderMarkExactly", {"decrypt", "1YNfo0fkqZo="}, keyAndIv, "", "\xef\xbb\xbfhi"},
    {"TripleDesKey", {"--key", "0123456789abcdefghijklmn", "encrypt", "Hello"}, keyAndIv, "", "GZZmiFcBO5M=\n"},
    {"OptionsOverTheEnvironment",
     {"--key", "8bytekey", "--iv", "initvect", "encrypt", "Hello"},
     {"TEXTDES_KEY=wrongkey", "TEXTDES_IV=wrongvec"}, "", "8SoGNgjKSVI=\n"},
    {"KeyAndIvFilesGiveTheirFirstLine",
     {"--key-file", "@/key.txt", "--iv-file", "@/iv.txt", "decrypt", "8SoGNgjKSVI="}, {}, "", "Hello"},
    {"ShortKeyIsExtendedWithAWarning", {"--key", "short", "encrypt", "x"}, keyAndIv, "", "fopeJaBQG/0=\n",
     "textdes: warning: the key has fewer than 8 characters and is extended with zero bytes\n"},

    // Files.
    {"EncryptsAFileIntoAnother", {"encrypt-file", "@/hello.txt", "@/out.txt"}, keyAndIv, "", "", "", 0,
     "out.txt", "8SoGNgjKSVI="},
    {"EncryptsAFileInPlace", {"encrypt-file", "@/hello.txt"}, keyAndIv, "", "", "", 0, "hello.txt",
     "8SoGNgjKSVI="},
    {"DecryptsAFileIntoANewOne", {"decrypt-file", "@/hello.enc", "@/new.txt"}, keyAndIv, "", "", "", 0,
     "new.txt", "Hello"},
    {"DecryptsAnyBytesIntoAFile", {"decrypt-file", "@/latin1.enc", "@/out.txt"}, keyAndIv, "", "", "", 0,
     "out.txt", "Gr\xfc\xdf"
                "e"},
    {"DecryptsAnyBytesToStandardOutput", {"decrypt-file", "@/latin1.enc"}, keyAndIv, "",
     "Gr\xfc\xdf"
     "e"},

    // Usage errors.
    {"UnknownCommand", {"frob"}, keyAndIv, "", "", "textdes: unknown command \"frob\"" + seeHelp, 2},
    {"UnknownOption", {"--bogus", "encrypt"}, keyAndIv, "", "", "textdes: Unknown option 'bogus'" + seeHelp, 2},
    {"NoCommand", {}, keyAndIv, "", "", "textdes: no command given" + seeHelp, 2},
    {"TooManyArguments", {"encrypt", "a", "b"}, keyAndIv, "", "", "textdes: encrypt takes [TEXT]" + seeHelp, 2},
    {"NoInputFile", {"decrypt-file"}, keyAndIv, "", "", "textdes: decrypt-file takes IN [OUT]" + seeHelp, 2},
    {"NoKey", {"encrypt", "x"}, {"TEXTDES_IV=initvect"}, "", "",
     "textdes: no key: give --key-file PATH, TEXTDES_KEY or --key TEXT" + seeHelp, 2},
    {"NoIv", {"encrypt", "x"}, {"TEXTDES_KEY=8bytekey"}, "", "",
     "textdes: no iv: give --iv-file PATH, TEXTDES_IV or --iv TEXT" + seeHelp, 2},
    {"KeyGivenTwice", {"--key", "8bytekey", "--key-file", "@/key.txt", "encrypt", "x"}, keyAndIv, "", "",
     "textdes: give the key once, with --key or --key-file" + seeHelp, 2},

    // Failures: input.
    {"StandardInputNotUtf8", {"encrypt"}, keyAndIv, "\xff", "",
     "textdes: standard input is not UTF-8 text; encrypt-file carries any bytes\n", 1},
    {"UnreadableKeyFile", {"--key-file", "@/missing", "encrypt", "x"}, keyAndIv, "", "",
     "textdes: cannot read the key file @/missing: No such file or directory\n", 1},
    {"UnreadableInputFile", {"encrypt-file", "@/missing", "@/out.txt"}, keyAndIv, "", "",
     "textdes: cannot read @/missing: No such file or directory\n", 1},
    {"UnreadableCiphertextFile", {"decrypt-file", "@/missing"}, keyAndIv, "", "",
     "textdes: cannot read @/missing: No such file or directory\n", 1},

    // Failures: ciphertexts that cannot be DES in Base64.
    {"LengthNoMultipleOf4", {"decrypt", "8SoGNgjKSVI"}, keyAndIv, "", "",
     "textdes: the ciphertext is not Base64: its length, 11, is no multiple of 4\n", 1},
    {"OutsideTheAlphabet", {"decrypt", "8So*NgjKSVI="}, keyAndIv, "", "",
     "textdes: the ciphertext is not Base64: character 4 is outside the Base64 alphabet\n", 1},
    {"WhiteSpaceInside", {"decrypt", "8SoG NgjKSV="}, keyAndIv, "", "",
     "textdes: the ciphertext is not Base64: character 5 is outside the Base64 alphabet\n", 1},
    {"BitsPastTheEnd", {"decrypt", "8SoGNgjKSVJ="}, keyAndIv, "", "",
     "textdes: the ciphertext is not Base64: its last character before \"=\" has bits set past the end\n", 1},
    {"NoWholeBlocks", {"decrypt", "8SoG"}, keyAndIv, "", "",
     "textdes: the ciphertext is 3 bytes long, no multiple of 8\n", 1},
    {"CiphertextFileNotBase64", {"decrypt-file", "@/junk.enc", "@/out.txt"}, keyAndIv, "", "",
     "textdes: the ciphertext is not Base64: character 5 is outside the Base64 alphabet\n", 1},

    // Failures: bad decrypt.
    {"WrongKey", {"--key", "wrongkey", "decrypt", "8SoGNgjKSVI="}, keyAndIv, "", "", badDecrypt, 1},
    {"WrongIv", {"decrypt", "hHxoUy6+A24="}, keyAndIv, "", "", badDecrypt, 1}, // "Hello", IV "initvecu"
    {"DamagedCiphertext", {"decrypt", "8SoGNgjKSVA="}, keyAndIv, "", "", badDecrypt, 1},
    {"WrongKeyLeavesTheOutputAlone", {"--key", "wrongkey", "decrypt-file", "@/hello.enc", "@/out.txt"},
     keyAndIv, "", "", badDecrypt, 1},
    {"WrongKeyWritesNoNewOutput", {"--key", "wrongkey", "decrypt-file", "@/hello.enc", "@/new.txt"}, keyAndIv,
     "", "", badDecrypt, 1},
    {"PlaintextNotUtf8", {"decrypt", "uswO4FYhKTI="}, keyAndIv, "", "",
     "textdes: the plaintext is not UTF-8 text; decrypt-file carries any bytes\n", 1},

    // Failures: outputs.
    {"EncryptIntoAMissingFolder", {"encrypt-file", "@/hello.txt", "@/none/out.txt"}, keyAndIv, "", "",
     "textdes: cannot write @/none/out.txt\n", 1},
    {"EncryptOntoAFolder", {"encrypt-file", "@/hello.txt", "@/folder"}, keyAndIv, "", "",
     "textdes: cannot write @/folder\n", 1},
    {"DecryptIntoAMissingFolder", {"decrypt-file", "@/hello.enc", "@/none/out.txt"}, keyAndIv, "", "",
     "textdes: cannot write @/none/out.txt\n", 1},
    {"DecryptOntoItsInput", {"decrypt-file", "@/hello.enc", "@/./hello.enc"}, keyAndIv, "", "",
     "textdes: cannot write @/./hello.enc: it is the input file\n", 1},
};

class ToolTest : public ::testing::TestWithParam<Invocation> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        for (const auto& [name, contents] : fixture)
            create(name, contents);
    }

    QString withFolder(const std::string& text) const
    {
        return QString::fromStdString(text).replace(QLatin1Char('@'), m_folder.path());
    }

    void create(const std::string& name, const std::string& contents) const
    {
        if (name.back() == '/') {
            ASSERT_TRUE(QDir(m_folder.path()).mkdir(QString::fromStdString(name)));
            return;
        }
        QFile file(withFolder("@/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(contents.data(), static_cast<qint64>(contents.size())),
                  static_cast<qint64>(contents.size()));
    }

    // Every entry of the folder, hidden ones included, as the fixture lists them.
    std::map<std::string, std::string> entries() const
    {
        std::map<std::string, std::string> result;
        const QDir folder(m_folder.path());
        for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (entry.isDir()) {
                result[entry.fileName().toStdString() + "/"] = "";
                continue;
            }
            QFile file(entry.filePath());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            result[entry.fileName().toStdString()] = file.readAll().toStdString();
        }
        return result;
    }

    QTemporaryDir m_folder;
};

TEST_P(ToolTest, GivesItsOutputStatusAndFiles)
{
    const Invocation& invocation = GetParam();
    QStringList arguments;
    for (const std::string& argument : invocation.arguments)
        arguments << withFolder(argument);

    const Result result = runTool(arguments, invocation.environment, QByteArray::fromStdString(invocation.input));

    EXPECT_EQ(result.out.toStdString(), invocation.out);
    EXPECT_EQ(QString::fromUtf8(result.err), withFolder(invocation.err));
    EXPECT_EQ(result.status, invocation.status);
    // Nothing else written, changed or left behind; on a failure nothing at all.
    std::map<std::string, std::string> expected = fixture;
    if (!invocation.file.empty())
        expected[invocation.file] = invocation.contents;
    EXPECT_EQ(entries(), expected);
}

INSTANTIATE_TEST_SUITE_P(Invocations, ToolTest, ::testing::ValuesIn(invocations), textdes::testing::caseName);

TEST(ToolOutputTest, AFailedWriteToStandardOutputIsAFailure)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    const Result result = runTool({QStringLiteral("encrypt"), QStringLiteral("Hello")}, keyAndIv, {},
                                  QStringLiteral("/dev/full"));
    EXPECT_EQ(result.err, QByteArray("textdes: cannot write standard output\n"));
    EXPECT_EQ(result.status, 1);
}

TEST(ToolOutputTest, HelpAndVersion)
{
    const Result help = runTool({QStringLiteral("--help")}, {});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("encrypt-file IN [OUT]"));
    EXPECT_TRUE(help.out.contains("process list; prefer --key-file or TEXTDES_KEY"));

    const Result version = runTool({QStringLiteral("--version")}, {});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QByteArray("textdes " TEXTDES_VERSION "\n"));
}

// The openssl command reads what the tool writes and the other way round,
// for a text and for a file of random bytes.
class OpensslRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (m_openssl.isEmpty())
            GTEST_SKIP() << "no openssl command";
        ASSERT_TRUE(m_folder.isValid());
    }

    QByteArray openssl(const QStringList& arguments, const QByteArray& input = {}) const
    {
        const QStringList common = {
            QStringLiteral("enc"),      QStringLiteral("-des-cbc"),  QStringLiteral("-a"),
            QStringLiteral("-A"),       QStringLiteral("-K"),        QStringLiteral("38627974656b6579"),
            QStringLiteral("-iv"),      QStringLiteral("696e697476656374"), QStringLiteral("-provider"),
            QStringLiteral("legacy"),   QStringLiteral("-provider"), QStringLiteral("default")};
        QProcess process;
        process.start(m_openssl, common + arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    QString path(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    QString m_openssl;
    QTemporaryDir m_folder;
};

TEST_F(OpensslRoundTripTest, Text)
{
    const QByteArray text = "Grüße, über DES-CBC";
    const Result ours = runTool({QStringLiteral("encrypt"), QString::fromUtf8(text)}, keyAndIv);
    EXPECT_EQ(openssl({QStringLiteral("-d")}, ours.out), text);

    const Result back = runTool({QStringLiteral("decrypt")}, keyAndIv, openssl({QStringLiteral("-e")}, text));
    EXPECT_EQ(back.out, text);
}

TEST_F(OpensslRoundTripTest, File)
{
    std::mt19937 random(4);
    QByteArray bytes(5000, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    QFile plain(path("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    ASSERT_EQ(plain.write(bytes), bytes.size());
    plain.close();

    EXPECT_EQ(runTool({QStringLiteral("encrypt-file"), path("plain"), path("ours.enc")}, keyAndIv).status, 0);
    openssl({QStringLiteral("-d"), QStringLiteral("-in"), path("ours.enc"), QStringLiteral("-out"),
             path("theirs.dec")});
    QFile theirs(path("theirs.dec"));
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), bytes);

    openssl({QStringLiteral("-e"), QStringLiteral("-in"), path("plain"), QStringLiteral("-out"),
             path("theirs.enc")});
    const Result back = runTool({QStringLiteral("decrypt-file"), path("theirs.enc")}, keyAndIv);
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.out, bytes);
}

} // namespace
