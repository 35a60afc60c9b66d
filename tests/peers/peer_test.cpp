// SPDX-License-Identifier: MIT
//
// Other languages' DES as peers of the reporting API: PHP's openssl
// extension, .NET's System.Security.Cryptography on Mono, and pycryptodome.
// Each peer is a small program that reads one case a line (see peer.php,
// Peer.cs, peer.py); a row runs it once on all its cases: each key size,
// both modes, plaintexts of 0 to 1000 bytes, encrypted on one side and
// decrypted on the other, both ways, the ciphertexts in hex (or PHP's
// Base64). A peer that is not installed is skipped, and says so.
#include <textdes/textdes.h>

#include "support/named_row.h"
#include "support/qt_printing.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using textdes::Encoding;
using textdes::Key;
using textdes::Mode;
using textdes::Options;
using textdes::Padding;

enum class Peer { Php, Mono, Pycryptodome };

struct PeerCase : textdes::testing::NamedRow<PeerCase> {
    Peer peer;
    const char* peerPadding; ///< the peer's own name for it
    Padding padding;         ///< textdes's
    bool base64 = false;     ///< PHP's Base64 in and out, not OPENSSL_RAW_DATA and hex
};

struct Program {
    QString command;
    QStringList arguments;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const char* missing = nullptr; ///< why it cannot run, if it cannot
};

Program program(Peer peer)
{
    Program found;
    switch (peer) {
    case Peer::Php:
#ifdef TEXTDES_PHP
        found.command = QStringLiteral(TEXTDES_PHP);
        found.arguments = QStringList{QStringLiteral(TEXTDES_PHP_PEER)};
        // OpenSSL 3 has single DES in its legacy provider only.
        found.environment.insert(QStringLiteral("OPENSSL_CONF"), QStringLiteral(TEXTDES_PEER_OPENSSL_CONF));
#else
        found.missing = "no php (php-cli): PHP's openssl_encrypt is not checked";
#endif
        break;
    case Peer::Mono:
#ifdef TEXTDES_MONO
        found.command = QStringLiteral(TEXTDES_MONO);
        found.arguments = QStringList{QStringLiteral(TEXTDES_MONO_PEER)};
#else
        found.missing = "no mcs and mono (mono-mcs, mono-runtime): .NET's DES and TripleDES are not checked";
#endif
        break;
    case Peer::Pycryptodome:
#ifdef TEXTDES_PYCRYPTODOME_PYTHON
        found.command = QStringLiteral(TEXTDES_PYCRYPTODOME_PYTHON);
        found.arguments = QStringList{QStringLiteral(TEXTDES_PYCRYPTODOME_PEER)};
#else
        found.missing = "no python3 with pycryptodome (python3-pycryptodome): pycryptodome is not checked";
#endif
        break;
    }
    return found;
}

// The peers refuse keys that textdes takes: .NET DES's weak and semi-weak
// keys, and Triple-DES keys of two equal parts, which degenerate to single
// DES (pycryptodome, .NET). Both ignore the parity bits.
QByteArray withoutParity(QByteArray key)
{
    for (char& byte : key)
        byte = static_cast<char>(byte & 0xfe);
    return key;
}

bool everyPeerTakes(const QByteArray& key)
{
    static const QList<QByteArray> weak = [] {
        QList<QByteArray> keys;
        for (const char* hex :
             {"0101010101010101", "fefefefefefefefe", "e0e0e0e0f1f1f1f1", "1f1f1f1f0e0e0e0e",
              "011f011f010e010e", "1f011f010e010e01", "01e001e001f101f1", "e001e001f101f101",
              "01fe01fe01fe01fe", "fe01fe01fe01fe01", "1fe01fe00ef10ef1", "e01fe01ff10ef10e",
              "1ffe1ffe0efe0efe", "fe1ffe1ffe0efe0e", "e0fee0fef1fef1fe", "fee0fee0fef1fef1"})
            keys.append(withoutParity(QByteArray::fromHex(hex)));
        return keys;
    }();
    QList<QByteArray> parts;
    for (int at = 0; at < key.size(); at += 8)
        parts.append(withoutParity(key.mid(at, 8)));
    for (const QByteArray& part : parts) {
        if (weak.contains(part))
            return false;
    }
    return parts.size() == 1 || (parts[0] != parts[1] && parts.value(2) != parts[1]);
}

struct Case {
    QByteArray key;
    QByteArray iv;
    Mode mode;
    QByteArray plaintext;
    QString ours; ///< textdes's ciphertext

    std::string label() const
    {
        const char* cipher = key.size() == 8 ? "DES" : key.size() == 16 ? "two-key 3DES" : "three-key 3DES";
        return std::string(cipher) + (mode == Mode::CBC ? " CBC, " : " ECB, ")
            + std::to_string(plaintext.size()) + " bytes";
    }
};

class PeerTest : public ::testing::TestWithParam<PeerCase> {
protected:
    void SetUp() override
    {
        peer = program(GetParam().peer);
        if (peer.missing)
            GTEST_SKIP() << peer.missing;
    }

    // Each key size and mode, with plaintexts around the block edges and
    // some longer ones, their keys drawn at random.
    std::vector<Case> cases() const
    {
        const PeerCase& row = GetParam();
        std::seed_seq seed(row.name.begin(), row.name.end());
        std::mt19937 random(seed);
        const auto bytes = [&random](int size) {
            QByteArray drawn(size, '\0');
            for (char& byte : drawn)
                byte = static_cast<char>(random());
            return drawn;
        };
        std::vector<int> lengths = {0, 1, 7, 8, 9, 15, 16, 17, 1000};
        for (int more = 0; more < 3; ++more)
            lengths.push_back(static_cast<int>(random() % 1001));

        std::vector<Case> made;
        for (const int keySize : {8, 16, 24}) {
            for (const Mode mode : {Mode::CBC, Mode::ECB}) {
                for (int length : lengths) {
                    if (row.padding == Padding::None)
                        length -= length % 8;
                    Case one{bytes(keySize), bytes(8), mode, bytes(length), {}};
                    while (!everyPeerTakes(one.key))
                        one.key = bytes(keySize);
                    // Zero padding is removed with the plaintext's own
                    // trailing zeros.
                    if (row.padding == Padding::Zero && length > 0 && one.plaintext.endsWith('\0'))
                        one.plaintext.back() = '\x5a';
                    made.push_back(one);
                }
            }
        }
        return made;
    }

    QString line(const char* direction, const Case& one, const QByteArray& input) const
    {
        const PeerCase& row = GetParam();
        const bool cbc = one.mode == Mode::CBC;
        QString cipher;
        QString form;
        if (row.peer == Peer::Php) {
            const char* names[2][3]
                = {{"des-cbc", "des-ede-cbc", "des-ede3-cbc"}, {"des-ecb", "des-ede", "des-ede3"}};
            cipher = QString::fromLatin1(names[cbc ? 0 : 1][one.key.size() / 8 - 1]);
            form = QLatin1String(row.base64 ? "base64 " : "raw ");
        } else {
            cipher = QLatin1String(cbc ? "cbc" : "ecb");
            if (row.peer == Peer::Mono)
                cipher = cipher.toUpper();
        }
        const QString iv
            = cbc || row.peer != Peer::Php ? QString::fromLatin1(one.iv.toHex()) : QStringLiteral("-");
        return QStringLiteral("%1 %2 %3%4 %5 %6 %7\n")
            .arg(QLatin1String(direction), cipher, form, QLatin1String(row.peerPadding),
                 QString::fromLatin1(one.key.toHex()), iv, input.isEmpty() ? QStringLiteral("-") : input);
    }

    QList<QByteArray> run(const QString& input) const
    {
        QProcess process;
        process.setProcessEnvironment(peer.environment);
        process.start(peer.command, peer.arguments);
        process.write(input.toLatin1());
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        for (QByteArray& one : lines) {
            if (one == "-")
                one.clear();
        }
        return lines;
    }

    Program peer;
};

// ISO 10126's bytes before the count are random: what is checked is the
// count, the length it gives, and the plaintext before it.
// Returns the bytes before the count.
QByteArray expectIso10126Count(const Key& key, const QString& ciphertext, const Options& options,
                               const Case& one, const char* whose)
{
    const QByteArray padded
        = textdes::decryptBytes(key, ciphertext, {options.mode, Padding::None, options.encoding}).bytes;
    const int count = 8 - one.plaintext.size() % 8;
    EXPECT_EQ(padded.size(), one.plaintext.size() + count) << whose << ", " << one.label();
    EXPECT_EQ(padded.isEmpty() ? 0 : padded.back(), count) << whose << ", " << one.label();
    EXPECT_TRUE(padded.startsWith(one.plaintext)) << whose << ", " << one.label();
    return padded.mid(one.plaintext.size()).chopped(1);
}

TEST_P(PeerTest, ReadsWhatWeWriteAndWritesWhatWeRead)
{
    const PeerCase& row = GetParam();
    const Encoding encoding = row.base64 ? Encoding::Base64 : Encoding::Hex;
    std::vector<Case> all = cases();
    QString input;
    for (Case& one : all) {
        const Key key = Key::fromBytes(one.key, one.iv);
        const textdes::TextResult ours
            = textdes::encryptBytes(key, one.plaintext, {one.mode, row.padding, encoding});
        ASSERT_TRUE(ours) << one.label() << ": " << ours.errorString.toStdString();
        one.ours = ours.text;
        input += line("encrypt", one, one.plaintext.toHex()) + line("decrypt", one, one.ours.toLatin1());
    }
    const QList<QByteArray> answers = run(input);
    ASSERT_EQ(answers.size(), static_cast<int>(2 * all.size()));

    QByteArray ourFiller;
    for (std::size_t at = 0; at < all.size(); ++at) {
        const Case& one = all[at];
        const Key key = Key::fromBytes(one.key, one.iv);
        const Options these{one.mode, row.padding, encoding};
        const QByteArray& theirs = answers[static_cast<int>(2 * at)];
        const QByteArray& opened = answers[static_cast<int>(2 * at + 1)];
        ASSERT_FALSE(theirs.startsWith("error")) << one.label() << ": " << theirs.toStdString();
        ASSERT_FALSE(opened.startsWith("error")) << one.label() << ": " << opened.toStdString();

        if (row.padding == Padding::ISO10126) {
            ourFiller += expectIso10126Count(key, one.ours, these, one, "ours");
            expectIso10126Count(key, QString::fromLatin1(theirs), these, one, "theirs");
        } else {
            EXPECT_EQ(QString::fromLatin1(theirs), one.ours) << one.label();
        }
        const textdes::BytesResult ourOpening
            = textdes::decryptBytes(key, QString::fromLatin1(theirs), these);
        EXPECT_EQ(ourOpening.bytes.toHex(), one.plaintext.toHex())
            << one.label() << ": " << ourOpening.errorString.toStdString();
        // .NET leaves zero padding in place when it decrypts.
        QByteArray expected = one.plaintext.toHex();
        if (row.peer == Peer::Mono && row.padding == Padding::Zero)
            expected += QByteArray((8 - one.plaintext.size() % 8) % 8 * 2, '0');
        EXPECT_EQ(opened, expected) << one.label();
    }
    // Random, not X9.23's zeros, which .NET's ISO 10126 removal takes too.
    if (row.padding == Padding::ISO10126) {
        EXPECT_LT(ourFiller.count('\0'), ourFiller.size() / 8) << ourFiller.toHex().toStdString();
    }
}

const PeerCase peerCases[] = {
    {"Php_Pkcs5_Raw", Peer::Php, "pkcs5", Padding::PKCS5},
    {"Php_Pkcs5_Base64", Peer::Php, "pkcs5", Padding::PKCS5, true},
    {"Php_ZeroPaddingFlag_Raw", Peer::Php, "none", Padding::None},
    {"Php_ZeroPaddingFlag_Base64", Peer::Php, "none", Padding::None, true},
    {"Mono_PKCS7", Peer::Mono, "PKCS7", Padding::PKCS5},
    {"Mono_Zeros", Peer::Mono, "Zeros", Padding::Zero},
    {"Mono_ANSIX923", Peer::Mono, "ANSIX923", Padding::X923},
    {"Mono_ISO10126", Peer::Mono, "ISO10126", Padding::ISO10126},
    {"Mono_None", Peer::Mono, "None", Padding::None},
    {"Pycryptodome_pkcs7", Peer::Pycryptodome, "pkcs7", Padding::PKCS5},
    {"Pycryptodome_x923", Peer::Pycryptodome, "x923", Padding::X923},
    {"Pycryptodome_iso7816", Peer::Pycryptodome, "iso7816", Padding::Bit},
    {"Pycryptodome_none", Peer::Pycryptodome, "none", Padding::None},
};

INSTANTIATE_TEST_SUITE_P(Peers, PeerTest, ::testing::ValuesIn(peerCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
