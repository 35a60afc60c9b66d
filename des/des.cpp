#include "des/des.h"

#include "des/base64/base64.h"
#include "des/byte_vector.h"
#include "des/cipher/des_cipher.h"

#include <QByteArray>
#include <QMutexLocker>

#include <algorithm>

using textdes::ByteVector;
using textdes::ChainMode;
using textdes::CipherDirection;
using textdes::PaddingScheme;

// Both statics must be ready before any constructor of the host runs, so they
// are constant-initialised rather than built by code at load time.
#if defined(__clang__)
#define TEXTDES_CONSTINIT [[clang::require_constant_initialization]]
#elif defined(__GNUC__) && __GNUC__ >= 10
#define TEXTDES_CONSTINIT __constinit
#else
#define TEXTDES_CONSTINIT
#endif

TEXTDES_CONSTINIT std::atomic<DES*> DES::m_instance{nullptr};
TEXTDES_CONSTINIT QMutex DES::m_mutex;

namespace {

// The bytes of a key or IV text: its local 8-bit form, cut to as many bytes as
// the text has UTF-16 code units (fewer if the conversion gave fewer), and
// zero bytes after them up to the 8 bytes of a DES key or IV. Both directions
// build them alike, so whatever key and IV encrypted a text also decrypt it.
ByteVector keyBytes(const QString& text)
{
    constexpr int desBlockSize = 8;
    const QByteArray local = text.toLocal8Bit();
    const int taken = std::min(text.size(), local.size());
    ByteVector bytes(static_cast<std::size_t>(std::max(text.size(), desBlockSize)));
    std::copy_n(local.constData(), taken, bytes.begin());
    return bytes;
}

ByteVector utf8Bytes(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return ByteVector(utf8.cbegin(), utf8.cend());
}

} // namespace

DES::DES() = default;
DES::DES(const DES& other) = default;
DES::~DES() = default;
DES& DES::operator=(const DES& other) = default;

DES* DES::getInstance()
{
    DES* instance = m_instance.load(std::memory_order_acquire);
    if (instance != nullptr)
        return instance;

    const QMutexLocker locker(&m_mutex);
    instance = m_instance.load(std::memory_order_relaxed);
    if (instance == nullptr) {
        instance = new DES; // lives as long as the process, never deleted
        m_instance.store(instance, std::memory_order_release);
    }
    return instance;
}

QString DES::DESEncrypt(QString key, QString iv, bool /*flag*/, QString text)
{
    const ByteVector input = utf8Bytes(text);
    const ByteVector keyBuffer = keyBytes(key);
    const ByteVector ivBuffer = keyBytes(iv);
    ByteVector ciphertext;
    textdes::desCipher(CipherDirection::Encrypt, ChainMode::CBC, PaddingScheme::PKCS5Padding, ivBuffer, input,
                       ciphertext, keyBuffer);

    const ByteVector encoded = textdes::base64Encode(ciphertext);
    return QString::fromUtf8(reinterpret_cast<const char*>(encoded.data()), -1);
}

QString DES::DESDecrypt(QString key, QString iv, bool /*flag*/, QString text)
{
    const ByteVector textBytes = utf8Bytes(text.trimmed());
    const ByteVector keyBuffer = keyBytes(key);
    const ByteVector ivBuffer = keyBytes(iv);
    std::int32_t decodedSize = 0;
    const ByteVector ciphertext = textdes::base64Decode(textBytes, decodedSize);
    ByteVector plaintext;
    textdes::desCipher(CipherDirection::Decrypt, ChainMode::CBC, PaddingScheme::PKCS5Padding, ivBuffer,
                       ciphertext, plaintext, keyBuffer);

    return QString::fromUtf8(reinterpret_cast<const char*>(plaintext.data()),
                             static_cast<int>(plaintext.size()));
}
