// SPDX-License-Identifier: MIT

#include <textdes/des.h>

#include "core/memory/byte_vector.h"
#include "core/memory/secure_zero.h"
#include "qt/file_steps_p.h"
#include "qt/text_steps_p.h"

#include <QByteArray>
#include <QMutexLocker>

#include <utility>

using textdes::ByteVector;
namespace steps = textdes::steps;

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

// The class's decryption of a file's text on the steps: key and IV texts as
// the class takes them, and the lenient reading of ciphertexts.

ByteVector decryptBytes(const QString& key, const QString& iv, ByteVector base64Text)
{
    ByteVector keyBuffer = steps::keyBytes(key);
    const textdes::WipedOnExit wipeKey(keyBuffer);
    ByteVector ivBuffer = steps::keyBytes(iv);
    const textdes::WipedOnExit wipeIv(ivBuffer);
    return steps::decryptLeniently(keyBuffer, ivBuffer, std::move(base64Text));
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
    const steps::KeyBytes keyBytes(key);
    const steps::KeyBytes ivBytes(iv);
    return steps::encryptTextLeniently(keyBytes, ivBytes, text);
}

QString DES::DESDecrypt(QString key, QString iv, bool /*flag*/, QString text)
{
    const steps::KeyBytes keyBytes(key);
    const steps::KeyBytes ivBytes(iv);
    return steps::decryptTextLeniently(keyBytes, ivBytes, text);
}

void DES::DESEncryptFile(QString key, QString iv, bool /*flag*/, QString inPath, QString outPath)
{
    if (steps::isStream(inPath) && steps::sameFile(inPath, outPath))
        return;
    const steps::KeyBytes keyBytes(key);
    const steps::KeyBytes ivBytes(iv);
    steps::encryptFileInPieces(keyBytes.data(), keyBytes.size(), ivBytes.data(), inPath, outPath, {}, false);
}

void DES::DESEncryptFile(QString key, QString iv, bool flag, QString inPath)
{
    DESEncryptFile(key, iv, flag, inPath, inPath);
}

QString DES::DESDecryptFile(QString key, QString iv, bool /*flag*/, QString inPath, QString outPath)
{
    steps::Outcome<QByteArray> contents = steps::readWholeFile(inPath);
    if (!contents.ok())
        return {};
    // Two statements, so that the file's contents are released before
    // decryption rather than at the end of one expression.
    ByteVector base64Text = steps::ciphertextOfTextFile(std::move(contents.value));
    const ByteVector plaintext = decryptBytes(key, iv, std::move(base64Text));
    if (!steps::sameFile(inPath, outPath) && !steps::writeWholeFile(outPath, plaintext).ok())
        return {};
    return steps::textOfUtf8(plaintext);
}

QString DES::DESDecryptFile(QString key, QString iv, bool flag, QString inPath)
{
    return DESDecryptFile(key, iv, flag, inPath, inPath);
}
