// SPDX-License-Identifier: MIT
//
// What the library leaves in memory it releases. This program replaces the C
// library's free() (every operator delete and every Qt container ends there)
// with one that, while a call is watched, searches each released block for a
// secret before passing it on. Built only without sanitizers, which need
// free() for themselves.
#include <textdes/des.h>
#include <textdes/textdes.h>
#include <textdes/textdes_c.h>

#include "core/cipher/engine.h"
#include "support/hex.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern "C" void __libc_free(void* block);

namespace {

constexpr std::size_t maximumSecrets = 4;
std::atomic<bool> watching{false};
std::string_view secrets[maximumSecrets];
std::atomic<int> releasedWithSecret{0};

} // namespace

extern "C" void free(void* block)
{
    if (block != nullptr && watching.load(std::memory_order_relaxed)) {
        const std::size_t size = malloc_usable_size(block);
        for (const std::string_view secret : secrets) {
            if (!secret.empty() && memmem(block, size, secret.data(), secret.size()) != nullptr)
                releasedWithSecret.fetch_add(1, std::memory_order_relaxed);
        }
    }
    __libc_free(block);
}

namespace {

using textdes::ByteVector;

// Runs `call` with the secrets watched and returns how many released blocks held one.
template <typename Call>
int blocksReleasedWithSecrets(std::initializer_list<std::string_view> watched, Call call)
{
    std::size_t i = 0;
    for (const std::string_view secret : watched)
        secrets[i++] = secret;
    releasedWithSecret = 0;
    watching = true;
    call();
    watching = false;
    for (std::string_view& secret : secrets)
        secret = {};
    return releasedWithSecret;
}

// Key and IV texts whose bytes appear nowhere else in the process.
const QString key8 = QStringLiteral("Kq7#vX2p");
const QString key24 = QStringLiteral("Kq7#vX2pLw5!hT9zRb3&nY6c");
const QString iv8 = QStringLiteral("Iv9@mZ4w");

TEST(WipeTest, TheWatchSeesASecretLeftInAReleasedBlock)
{
    EXPECT_EQ(blocksReleasedWithSecrets({"Kq7#vX2p"}, [] { QByteArray left = key8.toLatin1(); }), 1);
    EXPECT_EQ(blocksReleasedWithSecrets({"Kq7#vX2p"},
                                        [] { ByteVector left = textdes::testing::bytesOf("..Kq7#vX2p"); }),
              1);
    EXPECT_EQ(blocksReleasedWithSecrets({"Kq7#vX2p"}, [] { ByteVector other(64, 'K'); }), 0);
}

// The key's and IV's bytes in every form the class makes of them: the local
// 8-bit conversion and the key and IV buffers.
TEST(WipeTest, TextOperationsReleaseNoKeyOrIvBytes)
{
    DES des;
    const QString text = QStringLiteral("some text to encrypt, long enough for a few blocks");
    for (const QString& key : {key8, key24, QStringLiteral("Kq7#v")}) {
        const QByteArray keyLatin1 = key.toLatin1();
        const std::string_view keyBytes(keyLatin1.constData(),
                                        static_cast<std::size_t>(std::min<qsizetype>(keyLatin1.size(), 8)));
        QString ciphertext;
        EXPECT_EQ(blocksReleasedWithSecrets({keyBytes, "Iv9@mZ4w"},
                                            [&] { ciphertext = des.DESEncrypt(key, iv8, true, text); }),
                  0)
            << key.toStdString();
        QString plaintext;
        EXPECT_EQ(blocksReleasedWithSecrets({keyBytes, "Iv9@mZ4w"},
                                            [&] { plaintext = des.DESDecrypt(key, iv8, true, ciphertext); }),
                  0)
            << key.toStdString();
        if (key.size() >= 8) {
            EXPECT_EQ(plaintext, text);
        }
    }
}

void writePlaintext(const QString& path)
{
    QFile plain(path);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write(QByteArray(5000, 'x'));
}

TEST(WipeTest, FileOperationsReleaseNoKeyOrIvBytes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString plainPath = folder.filePath(QStringLiteral("plain.txt"));
    const QString cipherPath = folder.filePath(QStringLiteral("cipher.txt"));
    const QString outPath = folder.filePath(QStringLiteral("out.txt"));
    writePlaintext(plainPath);

    DES des;
    QString decrypted;
    EXPECT_EQ(blocksReleasedWithSecrets({"Kq7#vX2p", "Iv9@mZ4w"},
                                        [&] {
                                            des.DESEncryptFile(key8, iv8, true, plainPath, cipherPath);
                                            decrypted
                                                = des.DESDecryptFile(key8, iv8, true, cipherPath, outPath);
                                        }),
              0);
    EXPECT_EQ(decrypted, QString(5000, QLatin1Char('x')));
}

// The reporting API alike, with keys as text and as raw bytes, on success and
// on a bad decrypt.
TEST(WipeTest, ReportingApiReleasesNoKeyOrIvBytes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString plainPath = folder.filePath(QStringLiteral("plain.txt"));
    const QString cipherPath = folder.filePath(QStringLiteral("cipher.txt"));
    writePlaintext(plainPath);

    // The caller's own byte arrays, released after the watch.
    const QByteArray rawKey("Kq7#vX2pLw5!hT9zRb3&nY6c");
    const QByteArray wrongKey("Kq7#vX2rLw5!hT9zRb3&nY6c");
    const QByteArray rawIv("Iv9@mZ4w");
    for (const bool raw : {false, true}) {
        EXPECT_EQ(blocksReleasedWithSecrets(
                      {"Kq7#vX2p", "Lw5!hT9z", "Rb3&nY6c", "Iv9@mZ4w"},
                      [&] {
                          const textdes::Key key = raw ? textdes::Key::fromBytes(rawKey, rawIv)
                                                       : textdes::Key::fromText(key24, iv8);
                          const textdes::Key wrong = textdes::Key::fromBytes(wrongKey, rawIv);
                          const QString ciphertext
                              = textdes::encryptText(key, QStringLiteral("Pl41nT3x Pl41nT3x")).text;
                          EXPECT_TRUE(textdes::decryptText(key, ciphertext));
                          EXPECT_EQ(textdes::decryptBytes(wrong, ciphertext).status,
                                    textdes::Status::BadPadding);
                          EXPECT_TRUE(textdes::encryptFile(key, plainPath, cipherPath));
                          EXPECT_TRUE(textdes::decryptFile(key, cipherPath));
                      }),
                  0)
            << raw;
    }
}

// The C interface's decryption to text checks that the plaintext is UTF-8:
// in place, never by a released QString of it, which the UTF-16 form shows.
TEST(WipeTest, CInterfaceReleasesNoCopyOfThePlaintext)
{
    const char plain[] = "Pl41nT3x Pl41nT3x";
    const QString text = QString::fromLatin1(plain);
    const std::string utf16(reinterpret_cast<const char*>(text.utf16()), 16); // "Pl41nT3x", 2 bytes a unit
    textdes_key* key = nullptr;
    ASSERT_EQ(textdes_key_from_text("Kq7#vX2p", 8, "Iv9@mZ4w", 8, &key), TEXTDES_OK);
    char* ciphertext = nullptr;
    size_t ciphertextSize = 0;
    ASSERT_EQ(textdes_encrypt_text(key, nullptr, plain, sizeof plain - 1, &ciphertext, &ciphertextSize),
              TEXTDES_OK);
    char* plaintext = nullptr;
    size_t plaintextSize = 0;
    EXPECT_EQ(blocksReleasedWithSecrets({"Pl41nT3x", utf16},
                                        [&] {
                                            EXPECT_EQ(textdes_decrypt_text(key, nullptr, ciphertext,
                                                                           ciphertextSize, &plaintext,
                                                                           &plaintextSize),
                                                      TEXTDES_OK);
                                        }),
              0);
    EXPECT_EQ(std::string(plaintext, plaintextSize), plain);
    textdes_free(plaintext);
    textdes_free(ciphertext);
    textdes_key_free(key);
}

// The engine's copy of a plaintext, in both directions and on every path of
// the blocks (bitsliced batches, groups of four, single blocks).
TEST(WipeTest, EngineReleasesNoPlaintextOrKey)
{
    using textdes::ChainMode;
    using textdes::CipherDirection;
    using textdes::PaddingScheme;
    const std::string_view marker = "Pl41nT3x";
    for (const std::size_t blocks : {1, 5, 300}) {
        ByteVector plaintext;
        for (std::size_t i = 0; i < blocks; ++i)
            plaintext.insert(plaintext.end(), marker.begin(), marker.end());
        const ByteVector key = textdes::testing::bytesOf("Kq7#vX2pLw5!hT9zRb3&nY6c");
        const ByteVector iv = textdes::testing::bytesOf("Iv9@mZ4w");
        ByteVector ciphertext;
        ByteVector decrypted;
        for (const ChainMode mode : {ChainMode::CBC, ChainMode::ECB}) {
            EXPECT_EQ(blocksReleasedWithSecrets({marker, "Kq7#vX2p", "Lw5!hT9z", "Rb3&nY6c"},
                                                [&] {
                                                    ASSERT_TRUE(
                                                        textdes::desCipher(CipherDirection::Encrypt, mode,
                                                                           PaddingScheme::PKCS5Padding, iv,
                                                                           plaintext, ciphertext, key));
                                                }),
                      0)
                << blocks;
            // Decryption's working copy is the ciphertext; its result, the plaintext, is the caller's.
            EXPECT_EQ(blocksReleasedWithSecrets({"Kq7#vX2p", "Lw5!hT9z", "Rb3&nY6c"},
                                                [&] {
                                                    ASSERT_TRUE(
                                                        textdes::desCipher(CipherDirection::Decrypt, mode,
                                                                           PaddingScheme::PKCS5Padding, iv,
                                                                           ciphertext, decrypted, key));
                                                }),
                      0)
                << blocks;
            EXPECT_EQ(decrypted, plaintext);
        }
    }
}

} // namespace
