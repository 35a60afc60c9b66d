// SPDX-License-Identifier: MIT

// The C interface's edges as its callers meet them: any int as a status,
// reserved room that is not zero, and a plaintext too large for its
// ciphertext, refused before a byte of it is read.

#include <textdes/textdes.h>
#include <textdes/textdes_c.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <climits>
#include <cstddef>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

// In C (status_text_of.c), which passes any int as the enum.
extern "C" const char* statusTextOfInt(int value);

namespace {

TEST(CStatusText, GivesEveryIntItsTextOrUnknownStatus)
{
    const struct {
        int value;
        std::string text;
    } cases[] = {
        {TEXTDES_OK, "no error"},
        {TEXTDES_SALT_LENGTH, textdes::statusText(textdes::Status::SaltLength).toStdString()},
        {TEXTDES_INTERNAL_ERROR, "an internal error"},
        // In the enum's range of values but no status, then past its range.
        {31, "unknown status"},
        {-32, "unknown status"},
        {32, "unknown status"},
        {-33, "unknown status"},
        {1000, "unknown status"},
        {INT_MAX, "unknown status"},
        {INT_MIN, "unknown status"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusTextOfInt(c.value), c.text) << c.value;
}

// Each slot of the room a later version gives meaning to is refused when
// set, so that no caller comes to rely on its being ignored; zeros are as
// no options at all.
TEST(CReservedRoom, IsRefusedUnlessZero)
{
    textdes_key* key = nullptr;
    ASSERT_EQ(textdes_key_from_text("8bytekey", 8, "initvect", 8, &key), TEXTDES_OK);
    char* defaults = nullptr;
    ASSERT_EQ(textdes_encrypt_bytes(key, nullptr, "Hello", 5, &defaults, nullptr), TEXTDES_OK);
    char* zeroed = nullptr;
    const textdes_options zeros = {};
    ASSERT_EQ(textdes_encrypt_bytes(key, &zeros, "Hello", 5, &zeroed, nullptr), TEXTDES_OK);
    EXPECT_STREQ(zeroed, defaults);
    textdes_free(zeroed);
    textdes_free(defaults);

    int slot = 0;
    const struct {
        const char* name;
        void (*set)(textdes_options&, textdes_passphrase_options&, int*);
    } rows[] = {
        {"reserved[0]",
         [](textdes_options& o, textdes_passphrase_options& p, int*) { o.reserved[0] = p.reserved[0] = 1; }},
        {"reserved[2]",
         [](textdes_options& o, textdes_passphrase_options& p, int*) { o.reserved[2] = p.reserved[2] = -1; }},
        {"reserved_pointers[0]",
         [](textdes_options& o, textdes_passphrase_options& p, int* at) {
             o.reserved_pointers[0] = p.reserved_pointers[0] = at;
         }},
        {"reserved_pointers[1]",
         [](textdes_options& o, textdes_passphrase_options& p, int* at) {
             o.reserved_pointers[1] = p.reserved_pointers[1] = at;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        textdes_options options = {};
        textdes_passphrase_options passphrase = {};
        passphrase.iterations = 1;
        row.set(options, passphrase, &slot);
        char* ciphertext = nullptr;
        EXPECT_EQ(textdes_encrypt_bytes(key, &options, "Hello", 5, &ciphertext, nullptr),
                  TEXTDES_INVALID_ARGUMENT);
        EXPECT_EQ(ciphertext, nullptr);
        unsigned char* plaintext = nullptr;
        EXPECT_EQ(textdes_decrypt_bytes(key, &options, "8SoGNgjKSVI=", 12, &plaintext, nullptr),
                  TEXTDES_INVALID_ARGUMENT);
        textdes_key* made = nullptr;
        EXPECT_EQ(textdes_key_from_passphrase("secret", 6, 8, &passphrase, &made), TEXTDES_INVALID_ARGUMENT);
        EXPECT_EQ(made, nullptr);
    }
    textdes_passphrase_options zeroPassphrase = {};
    zeroPassphrase.iterations = 1;
    textdes_key* made = nullptr;
    EXPECT_EQ(textdes_key_from_passphrase("secret", 6, 8, &zeroPassphrase, &made), TEXTDES_OK);
    textdes_key_free(made);
    textdes_key_free(key);
}

// Address space that may be neither read nor written, and takes no memory:
// a read of it ends the test.
class Unreadable {
public:
    explicit Unreadable(std::size_t size)
        : m_size(size)
    {
#ifdef _WIN32
        m_data = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
#else
        m_data = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (m_data == MAP_FAILED)
            m_data = nullptr;
#endif
    }
    ~Unreadable()
    {
        if (m_data == nullptr)
            return;
#ifdef _WIN32
        VirtualFree(m_data, 0, MEM_RELEASE);
#else
        munmap(m_data, m_size);
#endif
    }
    Unreadable(const Unreadable&) = delete;
    Unreadable& operator=(const Unreadable&) = delete;

    const char* data() const
    {
        return static_cast<const char*>(m_data);
    }

private:
    void* m_data = nullptr;
    std::size_t m_size;
};

struct TooLarge {
    const char* name;
    int encoding;
    bool passphrase;
    bool text;
    std::size_t size; // one byte past the largest plaintext (see tests/qt/checked_rule_test.cpp)
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
constexpr TooLarge tooLarge[] = {
    {"Base64", TEXTDES_BASE64, false, false, 1'610'612'728},
    {"Base64 as text", TEXTDES_BASE64, false, true, 1'610'612'728},
    {"Base64 lines", TEXTDES_BASE64_LINES, false, false, 1'585'834'072},
    {"URL-safe Base64", TEXTDES_BASE64_URL, false, false, 1'610'612'728},
    {"hex", TEXTDES_HEX, false, false, 1'073'741'816},
    {"raw", TEXTDES_RAW, false, false, 1'610'612'728},
    {"Base64, passphrase", TEXTDES_BASE64, true, false, 1'610'612'712},
};
#else
constexpr TooLarge tooLarge[] = {
    {"Base64", TEXTDES_BASE64, false, false, 1'610'612'712},
    {"Base64, where the work once ran out of memory", TEXTDES_BASE64, false, false, 1'610'612'720},
    {"Base64 as text", TEXTDES_BASE64, false, true, 1'610'612'712},
    {"Base64 lines", TEXTDES_BASE64_LINES, false, false, 1'585'834'056},
    {"URL-safe Base64", TEXTDES_BASE64_URL, false, false, 1'610'612'712},
    {"hex", TEXTDES_HEX, false, false, 1'073'741'808},
    {"raw", TEXTDES_RAW, false, false, 1'610'612'728},
    {"Base64, passphrase", TEXTDES_BASE64, true, false, 1'610'612'696},
};
#endif

// The C interface and the reporting API share the check, made before the
// plaintext is read (or its salt drawn, or its key derived).
TEST(CEncryptTooLarge, IsRefusedBeforeThePlaintextIsRead)
{
    static const unsigned char keyBytes[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    static const unsigned char iv[8] = {0x12, 0x34, 0x56, 0x78, 0x90, 0xab, 0xcd, 0xef};
    textdes_key* bytesKey = nullptr;
    textdes_key* passphraseKey = nullptr;
    ASSERT_EQ(textdes_key_from_bytes(keyBytes, 8, iv, 8, &bytesKey), TEXTDES_OK);
    ASSERT_EQ(textdes_key_from_passphrase("secret", 6, 8, nullptr, &passphraseKey), TEXTDES_OK);
    const textdes::Key apiBytesKey
        = textdes::Key::fromBytes(QByteArray(reinterpret_cast<const char*>(keyBytes), 8),
                                  QByteArray(reinterpret_cast<const char*>(iv), 8));
    const textdes::Key apiPassphraseKey = textdes::Key::fromPassphrase(QByteArrayLiteral("secret"));
    const textdes::Encoding encodings[]
        = {textdes::Encoding::Base64, textdes::Encoding::Base64Lines, textdes::Encoding::Base64Url,
           textdes::Encoding::Hex, textdes::Encoding::Raw};
    for (const TooLarge& row : tooLarge) {
        SCOPED_TRACE(row.name);
        const Unreadable plaintext(row.size);
        ASSERT_NE(plaintext.data(), nullptr);
        textdes_options options = {};
        options.encoding = row.encoding;
        const textdes_key* key = row.passphrase ? passphraseKey : bytesKey;
        char* ciphertext = nullptr;
        std::size_t ciphertextSize = 7;
        const textdes_status status = row.text
            ? textdes_encrypt_text(key, &options, plaintext.data(), row.size, &ciphertext, &ciphertextSize)
            : textdes_encrypt_bytes(key, &options, plaintext.data(), row.size, &ciphertext, &ciphertextSize);
        EXPECT_EQ(status, TEXTDES_INPUT_TOO_LARGE) << textdes_status_text(status);
        EXPECT_EQ(ciphertext, nullptr);
        EXPECT_EQ(ciphertextSize, 7u);

        textdes::Options apiOptions;
        apiOptions.encoding = encodings[row.encoding];
        const textdes::BytesResult result = textdes::encryptToBytes(
            row.passphrase ? apiPassphraseKey : apiBytesKey,
            QByteArray::fromRawData(plaintext.data(), static_cast<int>(row.size)), apiOptions);
        EXPECT_EQ(result.status, textdes::Status::InputTooLarge);
    }
    textdes_key_free(bytesKey);
    textdes_key_free(passphraseKey);
}

// The reporting API's ciphertext as a string: under Qt 5 one holds half
// the units a byte array holds bytes.
TEST(EncryptBytesTooLarge, IsRefusedBeforeThePlaintextIsRead)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    constexpr std::size_t size = 1'610'612'728;
#else
    constexpr std::size_t size = 805'306'352;
#endif
    const Unreadable plaintext(size);
    ASSERT_NE(plaintext.data(), nullptr);
    const textdes::Key key = textdes::Key::fromText(QStringLiteral("8bytekey"), QStringLiteral("initvect"));
    const textdes::TextResult result
        = textdes::encryptBytes(key, QByteArray::fromRawData(plaintext.data(), static_cast<int>(size)));
    EXPECT_EQ(result.status, textdes::Status::InputTooLarge);
    EXPECT_TRUE(result.text.isEmpty());
}

} // namespace
