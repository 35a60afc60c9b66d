// SPDX-License-Identifier: MIT
//
// The reporting API refuses texts that are no valid UTF-16: a key made of
// one has the status NotUtf16, and every operation reports it in its words
// and leaves the files as they were.
#include <textdes/textdes.h>

#include "support/folder_fixture.h"
#include "support/qt_printing.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using textdes::Key;
using textdes::Status;

class NotUtf16Test : public textdes::testing::FolderFixture {};

TEST_F(NotUtf16Test, EveryOperationReportsTheKeysStatus)
{
    // Five characters come before the low surrogate, so it is the sixth, counted from 1, as the
    // expected message says.
    const QString keyText = QStringLiteral("8byte") + QChar(0xDFFF) + QStringLiteral("ey");
    const Key key = Key::fromText(keyText, QStringLiteral("initvect"));
    ASSERT_EQ(key.status(), Status::NotUtf16);
    const QString words
        = QStringLiteral("the key is not valid UTF-16: it holds a lone surrogate (U+DFFF) at character 6");
    // The IV is looked at once the key is well.
    EXPECT_EQ(Key::fromText(QStringLiteral("8bytekey"), QString(QChar(0xD800))).status(), Status::NotUtf16);

    write(QStringLiteral("plain"), "some plaintext");
    // A well-formed ciphertext, one whole block in Base64, so that the key is the one thing at
    // fault.
    write(QStringLiteral("cipher"), "8SoGNgjKSVI=");
    write(QStringLiteral("out"), "an older output");
    // Taken after the three files are written, so the comparison at the end shows a file added or
    // removed by the operations.
    const QStringList before = entries();
    const QString plain = path(QStringLiteral("plain"));
    const QString cipher = path(QStringLiteral("cipher"));
    const QString out = path(QStringLiteral("out"));
    QBuffer in;
    // QBuffer takes new data only while it is closed, so this must come before open().
    in.setData("8SoGNgjKSVI=");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QBuffer sink;
    ASSERT_TRUE(sink.open(QIODevice::WriteOnly));

    // The operations return different result types; this holds the two fields the checks need from
    // each.
    struct Reported {
        Status status;
        QString errorString;
    };
    const auto of = [](const auto& result) { return Reported{result.status, result.errorString}; };
    // The calls are stored, not made here, so that each runs in the loop under its own name. They
    // capture the locals by reference, and the two stream calls share `in` and `sink`, which works
    // because a refused call must leave both untouched.
    const std::pair<const char*, std::function<Reported()>> operations[] = {
        {"encryptText", [&] { return of(textdes::encryptText(key, QStringLiteral("x"))); }},
        {"encryptBytes", [&] { return of(textdes::encryptBytes(key, "x")); }},
        {"encryptToBytes", [&] { return of(textdes::encryptToBytes(key, "x")); }},
        {"decryptBytes", [&] { return of(textdes::decryptBytes(key, QStringLiteral("8SoGNgjKSVI="))); }},
        {"decryptFromBytes", [&] { return of(textdes::decryptFromBytes(key, "8SoGNgjKSVI=")); }},
        {"decryptText", [&] { return of(textdes::decryptText(key, QStringLiteral("8SoGNgjKSVI="))); }},
        {"encryptFile", [&] { return of(textdes::encryptFile(key, plain, out)); }},
        {"encryptFileInPlace", [&] { return of(textdes::encryptFile(key, plain)); }},
        {"decryptFile", [&] { return of(textdes::decryptFile(key, cipher, out)); }},
        {"decryptFileInMemory", [&] { return of(textdes::decryptFile(key, cipher)); }},
        {"encryptStream", [&] { return of(textdes::encryptStream(key, in, sink)); }},
        {"decryptStream", [&] { return of(textdes::decryptStream(key, in, sink)); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        const Reported reported = operation();
        EXPECT_EQ(reported.status, Status::NotUtf16);
        EXPECT_EQ(reported.errorString, words);
    }
    // Names alone would not show a file overwritten, so the files that the in-place and two-path
    // calls could replace are read back as well.
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(read(QStringLiteral("plain")), "some plaintext");
    EXPECT_EQ(read(QStringLiteral("out")), "an older output");
    // Both stream operations have run by now; a position of 0 shows that neither consumed input
    // before refusing the key.
    EXPECT_EQ(in.pos(), 0);
    EXPECT_TRUE(sink.data().isEmpty());
}

} // namespace
