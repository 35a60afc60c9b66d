// SPDX-License-Identifier: MIT

#include <textdes/des.h>

#include "core/memory/byte_vector.h"
#include "core/memory/secure_zero.h"
#include "qt/class_rule_p.h"
#include "qt/encryption_p.h"
#include "qt/file_io_p.h"
#include "qt/key_text_p.h"
#include "qt/paths_p.h"
#include "qt/utf8_text_p.h"

#include <QByteArray>
#include <QMutexLocker>

#include <new>
#include <utility>

using textdes::ByteVector;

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
    ByteVector keyBuffer = textdes::keyBytes(key);
    const textdes::WipedOnExit wipeKey(keyBuffer);
    ByteVector ivBuffer = textdes::keyBytes(iv);
    const textdes::WipedOnExit wipeIv(ivBuffer);
    return textdes::decryptByClassRule(keyBuffer, ivBuffer, std::move(base64Text));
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
    const textdes::KeyBytes keyBytes(key);
    const textdes::KeyBytes ivBytes(iv);
    return textdes::encryptTextByClassRule(keyBytes, ivBytes, text);
}

QString DES::DESDecrypt(QString key, QString iv, bool /*flag*/, QString text)
{
    const textdes::KeyBytes keyBytes(key);
    const textdes::KeyBytes ivBytes(iv);
    return textdes::decryptTextByClassRule(keyBytes, ivBytes, text);
}

void DES::DESEncryptFile(QString key, QString iv, bool /*flag*/, QString inPath, QString outPath)
{
    if ((textdes::isStream(inPath) || textdes::heldDescriptor(inPath)) && textdes::sameFile(inPath, outPath))
        return;
    const textdes::KeyBytes keyBytes(key);
    const textdes::KeyBytes ivBytes(iv);
    textdes::FileReader reader(inPath);
    if (!reader.open().ok())
        return;
    textdes::FileWriter writer(outPath, {textdes::Links::Refuse, inPath});
    if (!writer.open().ok())
        return;
    if (!textdes::encryptInPieces({keyBytes.data(), keyBytes.size(), ivBytes.data()}, reader, writer, {},
                                  textdes::PaddingRule::Class)
             .ok())
        return;
    reader.close(); // in place, the output replaces it
    writer.commit();
}

void DES::DESEncryptFile(QString key, QString iv, bool flag, QString inPath)
{
    DESEncryptFile(key, iv, flag, inPath, inPath);
}

QString DES::DESDecryptFile(QString key, QString iv, bool /*flag*/, QString inPath, QString outPath)
{
    textdes::Outcome<QByteArray> contents = textdes::readWholeFile(inPath);
    if (!contents.ok())
        return {};
    // Two statements, so that the file's contents are released before
    // decryption rather than at the end of one expression.
    ByteVector base64Text = textdes::ciphertextOfTextFile(std::move(contents.value));
    ByteVector plaintext = decryptBytes(key, iv, std::move(base64Text));
    const textdes::WipedOnExit wipePlaintext(plaintext);
    if (!textdes::sameFile(inPath, outPath)
        && !textdes::writeWholeFile(outPath, plaintext, {textdes::Links::Refuse, inPath}).ok())
        return {};
    // Past what a QString holds, the file is the only result: no text, as
    // for any other failure.
    if (!textdes::fitsInText(plaintext))
        return {};
    try {
        return textdes::textOfUtf8(plaintext);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

QString DES::DESDecryptFile(QString key, QString iv, bool flag, QString inPath)
{
    return DESDecryptFile(key, iv, flag, inPath, inPath);
}
