// SPDX-License-Identifier: MIT

#pragma once

// A folder for the tool and the openssl command to exchange files in, and
// openssl enc run with both its providers, for the tests against openssl.

#include "tool/tool_runner.h"

#include "support/folder_fixture.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace textdes::testing {

// The openssl command reads what the tool writes and the other way round.
class OpensslRoundTripTest : public textdes::testing::FolderFixture {
protected:
    void SetUp() override
    {
        m_openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (m_openssl.isEmpty())
            GTEST_SKIP() << "no openssl command";
        FolderFixture::SetUp();
    }

    // openssl enc -a -A with the cipher and the key in hex, and the IV "initvect".
    QByteArray openssl(const QStringList& arguments, const QByteArray& input = {},
                       const QString& cipher = QStringLiteral("-des-cbc"),
                       const std::string& key = keyHex) const
    {
        const QStringList common = {QStringLiteral("enc"),       cipher,
                                    QStringLiteral("-a"),        QStringLiteral("-A"),
                                    QStringLiteral("-K"),        QString::fromStdString(key),
                                    QStringLiteral("-iv"),       QString::fromStdString(ivHex),
                                    QStringLiteral("-provider"), QStringLiteral("legacy"),
                                    QStringLiteral("-provider"), QStringLiteral("default")};
        QProcess process;
        process.start(m_openssl, common + arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    // openssl enc with the arguments as they are, and both providers.
    QByteArray opensslEnc(const QStringList& arguments, const QByteArray& input = {}) const
    {
        QProcess process;
        process.start(m_openssl,
                      QStringList{QStringLiteral("enc")} + arguments
                          + QStringList{QStringLiteral("-provider"), QStringLiteral("legacy"),
                                        QStringLiteral("-provider"), QStringLiteral("default")});
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    QString m_openssl;
};

} // namespace textdes::testing
