// SPDX-License-Identifier: MIT
//
// The textdes tool's invocations: the table's arguments, usage errors and
// messages with the files they leave; then arguments whose bytes are not
// UTF-8, a failed write, help and version, the messages' encoding, and
// identify's tie, --all and --json.
#include "tool/invocation_table.h"
#include "tool/tool_runner.h"

#include "support/named_row.h"
#include "support/table_test.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <map>
#include <string>
#include <vector>

namespace {

using namespace textdes::testing;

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
        for (const QFileInfo& entry :
             folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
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

    const Result result
        = runTool(arguments, invocation.environment, QByteArray::fromStdString(invocation.input));

    EXPECT_EQ(result.out.toStdString(), invocation.out);
    EXPECT_EQ(result.err.toStdString(), withFolder(invocation.err).toStdString());
    EXPECT_EQ(result.status, invocation.status);
    // Nothing else written, changed or left behind; on a failure nothing at all.
    std::map<std::string, std::string> expected = fixture;
    if (!invocation.file.empty())
        expected[invocation.file] = invocation.contents;
    EXPECT_EQ(entries(), expected);
}

// The rows as this system has them. Windows has no /dev/stdin or
// /dev/stdout to name, so those rows are Unix's; the text key "clé-1234" is
// its UTF-8 bytes there too, as the tool's manifest makes UTF-8 its ANSI
// code page; and a missing file or folder is told in Windows' own words.
std::vector<Invocation> invocationsHere()
{
    std::vector<Invocation> here;
    for (Invocation invocation : invocations) {
        bool namesADevice = false;
        for (const std::string& argument : invocation.arguments)
            namesADevice = namesADevice || argument.rfind("/dev/", 0) == 0;
#ifdef Q_OS_WIN
        if (namesADevice)
            continue;
        // A missing folder on the way is another error there than a missing file.
        const std::string unix = ": No such file or directory\n";
        const std::size_t at = invocation.err.find(unix);
        if (at != std::string::npos) {
            const bool missingFolder = invocation.err.find("@/none/") != std::string::npos;
            const int error = missingFolder ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
            invocation.err.replace(at, unix.size(), ": " + qt_error_string(error).toStdString() + "\n");
        }
#endif
        here.push_back(invocation);
    }
    return here;
}

INSTANTIATE_TEST_SUITE_P(Invocations, ToolTest, ::testing::ValuesIn(invocationsHere()),
                         textdes::testing::caseName);

#ifdef Q_OS_UNIX
// Arguments and variables whose bytes are not UTF-8, which QProcess cannot
// pass: a shell makes them with printf. (Windows passes both as UTF-16.)
struct NotUtf8Case : textdes::testing::NamedRow<NotUtf8Case> {
    std::string script; // run by sh -c with the tool as $0
    std::string err;
    int status;
};

class NotUtf8Test : public ::testing::TestWithParam<NotUtf8Case> {};

TEST_P(NotUtf8Test, IsRefusedWithAPointerToTheWayThatTakesBytes)
{
    const NotUtf8Case& row = GetParam();
    const Result result = run(QStringLiteral("/bin/sh"),
                              {QStringLiteral("-c"), QString::fromStdString(row.script), tool}, keyAndIv);
    EXPECT_EQ(result.out, QByteArray());
    EXPECT_EQ(result.err.toStdString(), row.err);
    EXPECT_EQ(result.status, row.status);
}

const std::string notUtf8Key = usage("the key is not UTF-8 text; give its bytes with --key-hex");

INSTANTIATE_TEST_SUITE_P(
    Cases, NotUtf8Test,
    ::testing::Values(
        NotUtf8Case{"KeyArgument", R"sh(exec "$0" --key "$(printf 'k\377eyabcd')" encrypt x)sh", notUtf8Key,
                    2},
        NotUtf8Case{"KeyVariable", R"sh(TEXTDES_KEY="$(printf 'k\377eyabcd')" exec "$0" encrypt x)sh",
                    notUtf8Key, 2},
        NotUtf8Case{
            "KeyFile",
            R"sh(printf 'k\377eyabcd' > "${TMPDIR:-/tmp}/textdes-key-$$"; "$0" --key-file "${TMPDIR:-/tmp}/textdes-key-$$" encrypt x; s=$?; rm -f "${TMPDIR:-/tmp}/textdes-key-$$"; exit $s)sh",
            notUtf8Key, 2},
        NotUtf8Case{"IvWithAnEqualsSign", R"sh(exec "$0" --iv="$(printf 'i\377nitvec')" encrypt x)sh",
                    usage("the IV is not UTF-8 text; give its bytes with --iv-hex"), 2},
        NotUtf8Case{"Text", R"sh(exec "$0" encrypt "$(printf 'Gr\374\337e')")sh",
                    said("the text is not UTF-8; encrypt-file carries any bytes"), 1},
        NotUtf8Case{"FileName", R"sh(exec "$0" encrypt-file "$(printf 'caf\351')")sh",
                    usage("file names must be UTF-8"), 2}),
    textdes::testing::caseName);
#endif

TEST(ToolOutputTest, AFailedWriteToStandardOutputSaysWhy)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    const Result result = runTool({QStringLiteral("encrypt"), QStringLiteral("Hello")}, keyAndIv, {},
                                  QStringLiteral("/dev/full"));
    EXPECT_EQ(result.err.toStdString(), said("cannot write standard output: No space left on device"));
    EXPECT_EQ(result.status, 1);
}

TEST(ToolOutputTest, HelpAndVersionNameTheProgram)
{
    const Result help = runTool({QStringLiteral("--help")}, {});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QByteArray::fromStdString("Usage: " + name + " [options] command")))
        << help.out.left(80).toStdString();
    EXPECT_TRUE(help.out.contains("encrypt-file IN [OUT]"));
    EXPECT_TRUE(help.out.contains("--key-hex <HEX>"));
    EXPECT_TRUE(help.out.contains("--key-hex-file <PATH>"));
    EXPECT_TRUE(help.out.contains("--iv-hex-file <PATH>"));
    EXPECT_TRUE(help.out.simplified().contains("process list; prefer --key-file or TEXTDES_KEY"));
    EXPECT_FALSE(help.out.contains("--help-all"));

    for (const char* option : {"--version", "-v", "-V"}) {
        const Result version = runTool({QString::fromLatin1(option)}, {});
        EXPECT_EQ(version.status, 0) << option;
        EXPECT_EQ(version.out.toStdString(), name + " " TEXTDES_VERSION " (Qt " + qVersion() + ")\n")
            << option;
    }
}

// A message names a file as it is, outside every ANSI code page, in UTF-8
// whether standard error is a pipe or a file.
TEST(ToolTextTest, MessagesAreUtf8InAPipeAndInAFile)
{
    const QString missing = QStringLiteral("\u6587\u4ef6-caf\u00e9.txt");
    const QByteArray expected = QByteArray::fromStdString(name) + ": cannot read " + missing.toUtf8() + ": ";
    const Result piped = runTool({QStringLiteral("decrypt-file"), missing}, keyAndIv);
    EXPECT_EQ(piped.status, 1);
    EXPECT_TRUE(piped.err.startsWith(expected)) << piped.err.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess process;
    process.setProcessEnvironment(environmentWith(keyAndIv));
    process.setStandardErrorFile(dir.filePath(QStringLiteral("errors.txt")));
    process.start(tool, {QStringLiteral("decrypt-file"), missing});
    const Result filed = finished(process);
    QFile errors(dir.filePath(QStringLiteral("errors.txt")));
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    EXPECT_EQ(filed.status, 1);
    EXPECT_EQ(errors.readAll(), piped.err);
}

#ifdef Q_OS_WIN
// cmd pipes text in the console's code page, and a file saved as "ANSI" is
// in the system's ANSI code page: --encoding names either, and the
// ciphertext is that of the text's UTF-8 bytes. Without it, those bytes are
// not UTF-8 and are refused.
TEST(ToolTextTest, TextInTheConsolesOrTheAnsiCodePage)
{
    // printf 'h\xc3\xa9llo\n' | openssl enc -des-cbc -K 38627974656b6579 -iv 696e697476656374 -a -A
    const QByteArray ciphertext = "MwZZq1pBAwI=\n";
    const std::wstring text = L"h\u00e9llo\n";
    // Without a console, the tool takes the OEM code page for the console's.
    const UINT console = GetConsoleCP() != 0 ? GetConsoleCP() : GetOEMCP();
    const struct {
        const char* encoding;
        UINT codePage;
    } rows[] = {{"console", console}, {"ansi", GetACP()}};
    for (const auto& row : rows) {
        QByteArray bytes(16, '\0');
        bytes.resize(WideCharToMultiByte(row.codePage, 0, text.data(), static_cast<int>(text.size()),
                                         bytes.data(), bytes.size(), nullptr, nullptr));
        ASSERT_EQ(bytes.size(), 6) << row.encoding;
        const Result named = runTool(
            {QStringLiteral("--encoding"), QString::fromLatin1(row.encoding), QStringLiteral("encrypt")},
            keyAndIv, bytes);
        EXPECT_EQ(named.out, ciphertext) << row.encoding << ": " << named.err.toStdString();
        const Result unnamed = runTool({QStringLiteral("encrypt")}, keyAndIv, bytes);
        EXPECT_EQ(unnamed.status, 1) << row.encoding;
    }
}
#endif

// Without an IV, one of zeros and one equal to a key of spaces differ by
// the case of the first block's letters: two texts, as likely as each
// other, which identify calls a tie.
TEST(IdentifyTieTest, SaysSoAndExitsWithThree)
{
    const QStringList key = words("--key-hex 2020202020202020");
    const Result made = runTool(key + words("--iv-hex 0000000000000000 encrypt helloworld!"), {});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    const Result found
        = runTool(key + QStringList{QStringLiteral("identify"), QString::fromUtf8(made.out.trimmed())}, {});
    EXPECT_EQ(found.status, 3) << found.out.toStdString();
    EXPECT_EQ(found.err.toStdString(), warning("2 candidates are equally good; the command is the first's"));
    EXPECT_TRUE(found.out.contains("helloworld!")) << found.out.toStdString();
    EXPECT_TRUE(found.out.contains("HELLOWORld!")) << found.out.toStdString();
}

// --all also lists what decrypts with well-formed padding and reads as no
// text: here the right key with a zero IV, whose first block is garbage.
TEST(IdentifyAllTest, ListsTheUnlikelyCandidatesToo)
{
    const QStringList key = words("--key-hex " + keyHex + " --iv-hex " + ivHex);
    const Result made = runTool(
        key + QStringList{QStringLiteral("encrypt"), QStringLiteral("Hello, more than one block")}, {});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    const QStringList identify{QStringLiteral("identify"), QString::fromUtf8(made.out.trimmed())};
    const Result best = runTool(key + identify, {});
    const Result all = runTool(key + QStringList{QStringLiteral("--all")} + identify, {});
    EXPECT_EQ(best.status, 0);
    EXPECT_EQ(all.status, 0);
    EXPECT_FALSE(best.out.contains("IV zeros")) << best.out.toStdString();
    EXPECT_TRUE(all.out.contains("IV zeros")) << all.out.toStdString();
    EXPECT_TRUE(all.out.contains("(bytes) ")) << all.out.toStdString();
}

// identify --json's candidates, parsed; the document must parse whatever
// the plaintexts.
QJsonArray jsonCandidates(const Result& result)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(result.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
    EXPECT_EQ(document.object().value(QStringLiteral("version")).toInt(), 1);
    return document.object().value(QStringLiteral("candidates")).toArray();
}

// The exit statuses and messages are the table's: a tie 3 with its warning,
// nothing likely 1 (and a document all the same, for the script reading it).
TEST(IdentifyJsonTest, ExitsAsTheTableDoes)
{
    const QStringList key = words("--key-hex 2020202020202020");
    const Result made = runTool(key + words("--iv-hex 0000000000000000 encrypt helloworld!"), {});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    const QString ciphertext = QString::fromUtf8(made.out.trimmed());
    const Result tie
        = runTool(key + QStringList{QStringLiteral("--json"), QStringLiteral("identify"), ciphertext}, {});
    EXPECT_EQ(tie.status, 3);
    EXPECT_EQ(tie.err.toStdString(), warning("2 candidates are equally good; the command is the first's"));
    const QJsonArray tied = jsonCandidates(tie);
    ASSERT_EQ(tied.size(), 2) << tie.out.toStdString();
    EXPECT_EQ(tied[0].toObject().value(QStringLiteral("score")),
              tied[1].toObject().value(QStringLiteral("score")));
    EXPECT_EQ(tied[0].toObject().value(QStringLiteral("preview")).toString(), QStringLiteral("helloworld!"));
    EXPECT_EQ(tied[1].toObject().value(QStringLiteral("preview")).toString(), QStringLiteral("HELLOWORld!"));

    for (const QStringList& all : {QStringList(), QStringList{QStringLiteral("--all")}}) {
        const Result none = runTool(words("--key-hex 1032547698badcfe --json") + all
                                        + QStringList{QStringLiteral("identify"), ciphertext},
                                    {});
        EXPECT_EQ(none.status, 1) << none.out.toStdString();
        EXPECT_EQ(none.err.toStdString(), said("no dialect decrypts this ciphertext with this key material"));
        for (const QJsonValue& candidate : jsonCandidates(none))
            EXPECT_FALSE(candidate.toObject().value(QStringLiteral("likely")).toBool());
    }
}

// --all lists the plaintexts that are no text, as bytes in hex, and the
// text ones escaped as the table shows them: every preview one line of
// whole characters.
TEST(IdentifyJsonTest, PreviewsAreTheTablesEvenForBytes)
{
    const QStringList key = words("--key-hex " + keyHex + " --iv-hex " + ivHex);
    const QString text = QStringLiteral("tab\there\r\nline\u2028separated, and more than one block");
    const Result made = runTool(key + QStringList{QStringLiteral("encrypt"), text}, {});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    const QStringList identify{QStringLiteral("identify"), QString::fromUtf8(made.out.trimmed())};
    const Result found = runTool(key + words("--all --json") + identify, {});
    EXPECT_EQ(found.status, 0) << found.err.toStdString();
    const QJsonArray candidates = jsonCandidates(found);
    ASSERT_GT(candidates.size(), 1);
    const QJsonObject best = candidates.first().toObject();
    EXPECT_EQ(best.value(QStringLiteral("preview")).toString().toStdString(),
              "tab\\there\\r\\nline\\u2028separated, and more than ...");
    EXPECT_TRUE(best.value(QStringLiteral("likely")).toBool());
    const Result table = runTool(key + words("--all") + identify, {});
    EXPECT_TRUE(QString::fromUtf8(table.out).contains(best.value(QStringLiteral("preview")).toString()));
    int bytes = 0;
    for (const QJsonValue& candidate : candidates) {
        const QString preview = candidate.toObject().value(QStringLiteral("preview")).toString();
        if (!preview.startsWith(QLatin1String("(bytes) ")))
            continue;
        ++bytes;
        EXPECT_FALSE(candidate.toObject().value(QStringLiteral("likely")).toBool()) << preview.toStdString();
        EXPECT_TRUE(table.out.contains(preview.toUtf8())) << preview.toStdString();
    }
    EXPECT_GT(bytes, 0) << found.out.toStdString();
}

TEST(IdentifyJsonTest, IsIdentifysOnly)
{
    const Result result = runTool(words("--json encrypt x"), keyAndIv);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.toStdString(), usage("--json is identify's"));
    EXPECT_TRUE(result.out.isEmpty());
}

} // namespace
