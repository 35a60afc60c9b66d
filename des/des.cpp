#include "des/des.h"

#include "des/base64/base64.h"
#include "des/byte_vector.h"
#include "des/cipher/des_cipher.h"
#include "des/secure_zero.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTextStream>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QStringEncoder>
#endif

#include <algorithm>
#include <utility>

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

// Where Qt 5 and Qt 6 differ: the local 8-bit form and the text stream's
// encoding. Nothing else in this file depends on the version.

// QString::toLocal8Bit. Qt 6's releases a buffer of its own holding the
// converted bytes, so there the text is encoded into an array of ours that
// the caller can clear, with the encoding Qt 6 uses for the local 8-bit form.
QByteArray localEightBit(const QString& text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#ifdef Q_OS_WIN
    QStringEncoder encoder(QStringConverter::System); // the ANSI code page
#else
    QStringEncoder encoder(QStringConverter::Utf8); // always, on Unix
#endif
    QByteArray local(encoder.requiredSpace(text.size()), Qt::Uninitialized);
    const char* end = encoder.appendToBuffer(local.data(), text);
    local.truncate(end - local.constData());
    return local;
#else
    return text.toLocal8Bit();
#endif
}

void readAsUtf8(QTextStream& stream)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    stream.setEncoding(QStringConverter::Utf8);
#else
    stream.setCodec("UTF-8");
#endif
}

// The bytes of a key or IV text: its local 8-bit form, cut to as many bytes as
// the text has UTF-16 code units (fewer if the conversion gave fewer), and
// zero bytes after them up to the 8 bytes of a DES key or IV. Both directions
// build them alike, so whatever key and IV encrypted a text also decrypt it.
// The caller clears the result; the converted form is cleared here.
ByteVector keyBytes(const QString& text)
{
    constexpr qsizetype desBlockSize = 8;
    QByteArray local = localEightBit(text);
    const textdes::WipedOnExit wipeLocal(local);
    const qsizetype taken = std::min<qsizetype>(text.size(), local.size());
    ByteVector bytes(static_cast<std::size_t>(std::max<qsizetype>(text.size(), desBlockSize)));
    std::copy_n(local.constData(), taken, bytes.begin());
    return bytes;
}

ByteVector bytesOf(const QByteArray& array)
{
    return ByteVector(array.cbegin(), array.cend());
}

ByteVector utf8Bytes(const QString& text)
{
    return bytesOf(text.toUtf8());
}

// Releases a buffer's storage now rather than at the end of the call, so that
// large files are not held twice for longer than needed.
template <typename Buffer>
void release(Buffer& buffer)
{
    Buffer().swap(buffer);
}

// The byte-level steps that the text and the file operations share.

// The zero-terminated Base64 ciphertext of `plaintext`; just the terminator
// for an empty plaintext.
ByteVector encryptBytes(const QString& key, const QString& iv, ByteVector plaintext)
{
    ByteVector keyBuffer = keyBytes(key);
    const textdes::WipedOnExit wipeKey(keyBuffer);
    ByteVector ivBuffer = keyBytes(iv);
    const textdes::WipedOnExit wipeIv(ivBuffer);
    ByteVector ciphertext;
    textdes::desCipher(CipherDirection::Encrypt, ChainMode::CBC, PaddingScheme::PKCS5Padding, ivBuffer,
                       plaintext, ciphertext, keyBuffer);
    release(plaintext);
    return textdes::base64Encode(ciphertext);
}

// The plaintext bytes of a Base64 text, given as already trimmed UTF-8 bytes.
ByteVector decryptBytes(const QString& key, const QString& iv, ByteVector base64Text)
{
    ByteVector keyBuffer = keyBytes(key);
    const textdes::WipedOnExit wipeKey(keyBuffer);
    ByteVector ivBuffer = keyBytes(iv);
    const textdes::WipedOnExit wipeIv(ivBuffer);
    std::int32_t decodedSize = 0;
    const ByteVector ciphertext = textdes::base64Decode(base64Text, decodedSize);
    release(base64Text);
    ByteVector plaintext;
    textdes::desCipher(CipherDirection::Decrypt, ChainMode::CBC, PaddingScheme::PKCS5Padding, ivBuffer,
                       ciphertext, plaintext, keyBuffer);
    return plaintext;
}

// The text of UTF-8 bytes. QString::fromUtf8 alone takes a leading byte-order
// mark away, so a text that starts with U+FEFF would not come back whole.
QString fromUtf8(const ByteVector& bytes)
{
    constexpr std::uint8_t byteOrderMark[] = {0xEF, 0xBB, 0xBF};
    constexpr std::size_t markSize = sizeof byteOrderMark;
    std::size_t start = 0;
    while (bytes.size() - start >= markSize
           && std::equal(byteOrderMark, byteOrderMark + markSize, bytes.begin() + static_cast<std::ptrdiff_t>(start)))
        start += markSize;
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()) + start,
                                     static_cast<int>(bytes.size() - start));
    if (start != 0) // only then, as prepending copies the whole text
        text.prepend(QString(static_cast<int>(start / markSize), QChar(0xFEFF)));
    return text;
}

// Reads the whole file; false when it cannot be opened or read to its end, as
// a read error must not pass for a shorter file that is then encrypted in place.
// Qt 5 reads a file past the 2 GiB of a byte array as empty, with no error,
// so the length read is compared with the file's.
bool readWholeFile(const QString& path, QByteArray& contents)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    contents = file.readAll();
    return file.error() == QFileDevice::NoError && (file.isSequential() || contents.size() == file.size());
}

// Replaces the file only once all of `bytes` were written; until then, and
// whenever a write fails, the old file stays whole.
bool writeWholeFile(const QString& path, const char* data, qint64 size)
{
    QSaveFile file(path);
    // The explicit flush matters: Qt 5's commit() misses a failure to write
    // out its buffer and would replace the file with a truncated one. Without
    // a commit, the destructor removes the temporary file.
    return file.open(QIODevice::WriteOnly) && file.write(data, size) == size && file.flush() && file.commit();
}

bool writeWholeFile(const QString& path, const ByteVector& bytes)
{
    return writeWholeFile(path, reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qint64>(bytes.size()));
}

// A ciphertext file's text as UTF-8 bytes, trimmed as DESDecrypt trims. It is
// read as UTF-8 text, which drops a byte-order mark (and follows one for
// UTF-16 or UTF-32); a file of ASCII alone, as ciphertexts are, needs no
// conversion, and its white space is the ASCII set that trimming removes.
ByteVector base64TextOfFile(QByteArray contents)
{
    const bool ascii = std::all_of(contents.cbegin(), contents.cend(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return bytesOf(std::move(contents).trimmed());

    QTextStream stream(&contents, QIODevice::ReadOnly);
    readAsUtf8(stream);
    return utf8Bytes(stream.readAll().trimmed());
}

// Whether two paths name one existing file, however they are spelt.
bool sameFile(const QString& first, const QString& second)
{
    if (first == second)
        return true;
    const QString canonical = QFileInfo(first).canonicalFilePath();
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseSensitive;
#endif
    return !canonical.isEmpty()
        && canonical.compare(QFileInfo(second).canonicalFilePath(), fileNameCase) == 0;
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
    const ByteVector encoded = encryptBytes(key, iv, utf8Bytes(text));
    return QString::fromUtf8(reinterpret_cast<const char*>(encoded.data()), -1);
}

QString DES::DESDecrypt(QString key, QString iv, bool /*flag*/, QString text)
{
    return fromUtf8(decryptBytes(key, iv, utf8Bytes(text.trimmed())));
}

void DES::DESEncryptFile(QString key, QString iv, bool /*flag*/, QString inPath, QString outPath)
{
    QByteArray contents;
    if (!readWholeFile(inPath, contents))
        return;
    ByteVector plaintext = bytesOf(contents);
    release(contents);
    const ByteVector encoded = encryptBytes(key, iv, std::move(plaintext));
    writeWholeFile(outPath, reinterpret_cast<const char*>(encoded.data()),
                   static_cast<qint64>(encoded.size()) - 1); // without the terminating zero
}

void DES::DESEncryptFile(QString key, QString iv, bool flag, QString inPath)
{
    DESEncryptFile(key, iv, flag, inPath, inPath);
}

QString DES::DESDecryptFile(QString key, QString iv, bool /*flag*/, QString inPath, QString outPath)
{
    QByteArray contents;
    if (!readWholeFile(inPath, contents))
        return {};
    // Two statements, so that the file's contents (the argument's storage) are
    // released before decryption rather than at the end of one expression.
    ByteVector base64Text = base64TextOfFile(std::move(contents));
    const ByteVector plaintext = decryptBytes(key, iv, std::move(base64Text));
    if (!sameFile(inPath, outPath) && !writeWholeFile(outPath, plaintext))
        return {};
    return fromUtf8(plaintext);
}

QString DES::DESDecryptFile(QString key, QString iv, bool flag, QString inPath)
{
    return DESDecryptFile(key, iv, flag, inPath, inPath);
}
