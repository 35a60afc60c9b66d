// SPDX-License-Identifier: MIT
//
// What is Windows' own, run under Wine: the ANSI code page as the local 8-bit
// form of a key, drive letters, backslashes and names outside it, one file
// under two letter cases, files that cannot be replaced (held open by another
// program, read-only), and the engine's wiping with SecureZeroMemory.
#include <textdes/des.h>
#include <textdes/textdes.h>

#include "core/cipher/engine.h"
#include "support/folder_fixture.h"
#include "support/hex.h"
#include "support/openssl_oracle.h"
#include "support/qt_printing.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

// While a call is watched, every block the engine releases through operator
// delete is searched for a secret. The core is linked into this program, so
// its releases come here; the DLL's own are out of reach.
namespace {

std::atomic<bool> watching{false};
std::string_view watchedSecret;
std::atomic<int> releasedWithSecret{0};

void look(const void* block, std::size_t size)
{
    if (block == nullptr || !watching.load(std::memory_order_relaxed))
        return;
    const auto* bytes = static_cast<const char*>(block);
    for (std::size_t i = 0; i + watchedSecret.size() <= size; ++i) {
        if (std::memcmp(bytes + i, watchedSecret.data(), watchedSecret.size()) == 0) {
            releasedWithSecret.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
}

} // namespace

void* operator new(std::size_t size)
{
    // The block's size goes before it, for the unsized delete.
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (block == nullptr)
        throw std::bad_alloc();
    *block = size;
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void operator delete(void* block) noexcept
{
    if (block == nullptr)
        return;
    char* start = static_cast<char*>(block) - sizeof(std::max_align_t);
    look(block, *reinterpret_cast<std::size_t*>(start));
    std::free(start);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

namespace {

using textdes::Status;
using textdes::testing::FolderFixture;

const QString key = QStringLiteral("8bytekey");
const QString iv = QStringLiteral("initvect");

textdes::ByteVector bytesOf(const QByteArray& bytes)
{
    return textdes::ByteVector(bytes.begin(), bytes.end());
}

// OpenSSL's Base64 ciphertext of `plaintext` under the key bytes and "initvect".
QByteArray opensslCiphertext(const QByteArray& keyBytes, const QByteArray& plaintext)
{
    const textdes::ByteVector sealed
        = textdes::testing::opensslCipher(true, true, textdes::testing::OpenSslPadding::Pkcs5,
                                          bytesOf(keyBytes), bytesOf("initvect"), bytesOf(plaintext));
    const textdes::ByteVector base64 = textdes::testing::opensslBase64(sealed);
    return QByteArray(reinterpret_cast<const char*>(base64.data()), static_cast<int>(base64.size()));
}

// A key's characters become bytes through the ANSI code page: CP1252 (Western
// European, the code page of an English or German Windows) has the euro sign
// at 0x80 and ü at 0xFC, where Latin-1 has no euro sign at all.
TEST(WindowsTest, KeyBytesComeFromTheAnsiCodePage)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
    const QString euroKey = QStringLiteral("\u20acur\u00fcs-ky");
    EXPECT_EQ(euroKey.toLocal8Bit().toHex(), QByteArray("807572fc732d6b79"));
    const QByteArray expected = opensslCiphertext(QByteArray::fromHex("807572fc732d6b79"), "Hello");
    EXPECT_EQ(DES::getInstance()->DESEncrypt(euroKey, iv, false, QStringLiteral("Hello")).toLatin1(),
              expected);
    const textdes::TextResult sealed
        = textdes::encryptText(textdes::Key::fromText(euroKey, iv), QStringLiteral("Hello"));
    EXPECT_EQ(sealed.text.toLatin1(), expected);
    // A character the code page lacks becomes '?', as Windows converts it: a
    // key of Cyrillic letters counts as "????????". The Windows manual says to give
    // such a key in hex.
    EXPECT_EQ(
        DES::getInstance()->DESEncrypt(QStringLiteral("\u043a\u043b\u044e\u0447\u043a\u043b\u044e\u0447"), iv,
                                       false, QStringLiteral("Hello")),
        DES::getInstance()->DESEncrypt(QStringLiteral("????????"), iv, false, QStringLiteral("Hello")));
}

class WindowsFileTest : public FolderFixture {};

// Paths as Windows programs give them: a drive letter, backslashes, and names
// in characters outside the ANSI code page, which only the wide API can open.
TEST_F(WindowsFileTest, DriveLettersBackslashesAndNamesOutsideTheCodePage)
{
    const QString folder = QDir::toNativeSeparators(dir.path());
    ASSERT_TRUE(folder.size() > 3 && folder[0].isLetter() && folder.mid(1, 2) == QStringLiteral(":\\"))
        << folder.toStdString();
    const QString name = QStringLiteral("\u0444\u0430\u0439\u043b \u00fcber \u20ac \u6587\u4ef6");
    const QByteArray plaintext("a line of text\r\nand \xc3\xbc\n");
    write(name + QStringLiteral(".txt"), plaintext);

    const textdes::Key textKey = textdes::Key::fromText(key, iv);
    const QString in = folder + QLatin1Char('\\') + name + QStringLiteral(".txt");
    const QString out = folder + QLatin1Char('\\') + name + QStringLiteral(".enc");
    ASSERT_EQ(textdes::encryptFile(textKey, in, out).status, Status::Ok);
    EXPECT_EQ(read(name + QStringLiteral(".enc")), opensslCiphertext("8bytekey", plaintext));
    EXPECT_EQ(DES::getInstance()->DESDecryptFile(key, iv, false, out), QString::fromUtf8(plaintext));

    // Relative to the current folder, with a backslash between folders.
    ASSERT_TRUE(QDir(dir.path()).mkdir(name));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const Status relative = textdes::encryptFile(textKey, name + QStringLiteral(".txt"),
                                                 name + QLatin1Char('\\') + QStringLiteral("in.enc"))
                                .status;
    QDir::setCurrent(previous);
    ASSERT_EQ(relative, Status::Ok);
    EXPECT_EQ(read(name + QStringLiteral("/in.enc")), opensslCiphertext("8bytekey", plaintext));
}

// Windows' file names ignore letter case: two spellings are one file, which
// neither operation may write while it reads it.
TEST_F(WindowsFileTest, TwoLetterCasesOfANameAreOneFile)
{
    const textdes::Key textKey = textdes::Key::fromText(key, iv);
    write(QStringLiteral("Notes.txt"), "plain");
    ASSERT_EQ(
        textdes::encryptFile(textKey, path(QStringLiteral("Notes.txt")), path(QStringLiteral("notes.enc")))
            .status,
        Status::Ok);
    const QByteArray sealed = read(QStringLiteral("notes.enc"));

    EXPECT_EQ(
        textdes::encryptFile(textKey, path(QStringLiteral("Notes.txt")), path(QStringLiteral("NOTES.TXT")))
            .status,
        Status::OutputIsInput);
    EXPECT_EQ(
        textdes::decryptFile(textKey, path(QStringLiteral("notes.enc")), path(QStringLiteral("Notes.ENC")))
            .status,
        Status::OutputIsInput);
    // The class gives the plaintext, and writes nothing.
    EXPECT_EQ(DES::getInstance()->DESDecryptFile(key, iv, false, path(QStringLiteral("NOTES.enc")),
                                                 path(QStringLiteral("notes.ENC"))),
              QStringLiteral("plain"));
    EXPECT_EQ(read(QStringLiteral("Notes.txt")), "plain");
    EXPECT_EQ(read(QStringLiteral("notes.enc")), sealed);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Notes.txt"), QStringLiteral("notes.enc")}));
}

// QSaveFile replaces an existing output whole, shorter or not; where the old
// file cannot be replaced (another program holds it open without letting it
// be deleted, as editors and virus scanners do), it stays as it was and no
// save file is left beside it.
TEST_F(WindowsFileTest, AnOutputIsReplacedWholeOrLeftAsItWas)
{
    const textdes::Key textKey = textdes::Key::fromText(key, iv);
    write(QStringLiteral("plain"), "short");
    write(QStringLiteral("out.enc"), QByteArray(4096, 'x'));
    ASSERT_EQ(
        textdes::encryptFile(textKey, path(QStringLiteral("plain")), path(QStringLiteral("out.enc"))).status,
        Status::Ok);
    EXPECT_EQ(read(QStringLiteral("out.enc")), opensslCiphertext("8bytekey", "short"));

    write(QStringLiteral("held.enc"), "the old contents");
    const std::wstring held = QDir::toNativeSeparators(path(QStringLiteral("held.enc"))).toStdWString();
    const HANDLE handle = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    const textdes::FileResult result
        = textdes::encryptFile(textKey, path(QStringLiteral("plain")), path(QStringLiteral("held.enc")));
    CloseHandle(handle);
    EXPECT_EQ(result.status, Status::OutputNotWritable) << result.errorString.toStdString();
    EXPECT_EQ(read(QStringLiteral("held.enc")), "the old contents");
    EXPECT_EQ(entries(),
              (QStringList{QStringLiteral("held.enc"), QStringLiteral("out.enc"), QStringLiteral("plain")}));
}

// A read-only output (the attribute, Windows' only write permission on a
// file) is not replaced, and keeps the attribute.
TEST_F(WindowsFileTest, AReadOnlyOutputIsLeftAsItWas)
{
    const textdes::Key textKey = textdes::Key::fromText(key, iv);
    write(QStringLiteral("plain"), "text");
    write(QStringLiteral("out.enc"), "the old contents");
    const std::wstring out = QDir::toNativeSeparators(path(QStringLiteral("out.enc"))).toStdWString();
    ASSERT_TRUE(SetFileAttributesW(out.c_str(), FILE_ATTRIBUTE_READONLY));

    const textdes::FileResult result
        = textdes::encryptFile(textKey, path(QStringLiteral("plain")), path(QStringLiteral("out.enc")));
    EXPECT_EQ(result.status, Status::OutputNotWritable);
    DES::getInstance()->DESEncryptFile(key, iv, false, path(QStringLiteral("plain")),
                                       path(QStringLiteral("out.enc")));
    EXPECT_EQ(read(QStringLiteral("out.enc")), "the old contents");
    EXPECT_NE(GetFileAttributesW(out.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("out.enc"), QStringLiteral("plain")}));
    SetFileAttributesW(out.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The engine clears its copies with SecureZeroMemory before releasing them;
// a buffer released uncleared is seen, so the watch works.
TEST(WindowsTest, TheEngineReleasesItsCopiesCleared)
{
    using textdes::ChainMode;
    using textdes::CipherDirection;
    using textdes::PaddingScheme;
    const std::string_view marker = "Pl41nT3x";
    watchedSecret = marker;

    releasedWithSecret = 0;
    watching = true;
    {
        std::vector<char> uncleared(marker.begin(), marker.end());
    }
    watching = false;
    EXPECT_EQ(releasedWithSecret, 1);

    for (const std::size_t blocks : {1, 5, 300}) {
        textdes::ByteVector plaintext;
        for (std::size_t i = 0; i < blocks; ++i)
            plaintext.insert(plaintext.end(), marker.begin(), marker.end());
        const textdes::ByteVector desKey = textdes::testing::bytesOf("Kq7#vX2p");
        const textdes::ByteVector desIv = textdes::testing::bytesOf("Iv9@mZ4w");
        textdes::ByteVector ciphertext;
        releasedWithSecret = 0;
        watching = true;
        const bool done
            = textdes::desCipher(CipherDirection::Encrypt, ChainMode::CBC, PaddingScheme::PKCS5Padding, desIv,
                                 plaintext, ciphertext, desKey);
        watching = false;
        ASSERT_TRUE(done);
        EXPECT_EQ(releasedWithSecret, 0) << blocks << " blocks";
    }
}

} // namespace
