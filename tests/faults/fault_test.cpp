// SPDX-License-Identifier: MIT
//
// Each file operation under an injected fault of write (in the first piece
// and in a later one), fdatasync, close or rename of the file it writes
// (tests/faults/fault_shim.cpp, loaded with LD_PRELOAD): the failure is
// reported, the output is as it was and nothing is left beside it.
#include "support/folder_fixture.h"
#include "support/qt_printing.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Operation {
    const char* name;
    const char* command;
    const char* input; // "plain" or "cipher"
    bool inPlace;      // the input is the output
    bool reports;      // class-encrypt says nothing
    bool inPieces;     // written in more than one call
};

const Operation operations[] = {
    {"ApiEncrypt", "api-encrypt", "plain", false, true, true},
    {"ApiEncryptInPlace", "api-encrypt-in-place", "plain", true, true, true},
    {"ApiDecrypt", "api-decrypt", "cipher", false, true, true},
    {"ClassEncrypt", "class-encrypt", "plain", false, false, true},
    {"ClassDecrypt", "class-decrypt", "cipher", false, true, false},
};

struct Fault {
    const char* name;
    const char* fault;
};

// The plaintext is three pieces of encryption long, the ciphertext more
// than two of decryption: a second write comes from the middle.
const Fault faults[] = {
    {"FirstWrite", "write:1"}, {"SecondWrite", "write:2"}, {"Fdatasync", "fdatasync:1"},
    {"Close", "close:1"},      {"Rename", "rename:1"},
};

using Row = std::tuple<Operation, Fault>;

// Every operation under every fault, but a second write where the file is
// written in one.
std::vector<Row> rows()
{
    std::vector<Row> made;
    for (const Operation& operation : operations) {
        for (const Fault& fault : faults) {
            if (operation.inPieces || std::string(fault.fault) != "write:2")
                made.emplace_back(operation, fault);
        }
    }
    return made;
}

class FaultTest : public textdes::testing::FolderFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(FaultTest, ReportsTheFailureAndKeepsTheOutput)
{
    const auto& [operation, fault] = GetParam();
    std::mt19937 random(3);
    QByteArray plaintext(4 << 20, '\0');
    for (char& byte : plaintext)
        byte = static_cast<char>(random());
    // The class's ciphertext of the plaintext, from the library under no fault.
    write(QStringLiteral("plain"), plaintext);
    {
        QProcess made;
        made.start(
            QStringLiteral(TEXTDES_FAULT_DRIVER),
            {QStringLiteral("api-encrypt"), path(QStringLiteral("plain")), path(QStringLiteral("cipher"))});
        ASSERT_TRUE(made.waitForFinished(60000));
        ASSERT_EQ(made.exitCode(), 0);
    }
    const QString in = path(QString::fromLatin1(operation.input));
    const QString out = operation.inPlace ? in : path(QStringLiteral("out"));
    if (!operation.inPlace)
        write(QStringLiteral("out"), "old");
    const QByteArray before
        = read(operation.inPlace ? QString::fromLatin1(operation.input) : QStringLiteral("out"));
    const QStringList entriesBefore = entries();

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TEXTDES_FAULT_SHIM));
    environment.insert(QStringLiteral("TEXTDES_FAULT"), QString::fromLatin1(fault.fault));
    environment.insert(QStringLiteral("TEXTDES_FAULT_DIR"), dir.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TEXTDES_FAULT_DRIVER), {QString::fromLatin1(operation.command), in, out});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(process.readAllStandardError());

    EXPECT_TRUE(said.contains(QStringLiteral("textdes-fault: injected"))) << said.toStdString();
    if (operation.reports) {
        EXPECT_EQ(process.exitCode(), 1) << said.toStdString();
        if (operation.command != std::string("class-decrypt")) {
            EXPECT_TRUE(said.contains(QStringLiteral("cannot write "))
                        && said.contains(QStringLiteral("Input/output error")))
                << said.toStdString();
        }
    }
    EXPECT_TRUE(read(operation.inPlace ? QString::fromLatin1(operation.input) : QStringLiteral("out"))
                == before)
        << "the output changed";
    EXPECT_EQ(entries(), entriesBefore);
}

INSTANTIATE_TEST_SUITE_P(Injected, FaultTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                 + std::get<1>(info.param).name;
                         });

} // namespace
