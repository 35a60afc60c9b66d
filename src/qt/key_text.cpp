// SPDX-License-Identifier: MIT

#include "qt/key_text_p.h"

#include "core/memory/secure_zero.h"
#include "qt/utf8_text_p.h"

#include <QtGlobal>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#elif defined(Q_OS_WIN)
#include <QStringEncoder>
#endif

#include <algorithm>
#include <cstdint>

namespace textdes {

namespace {

constexpr std::size_t blockSize = 8;

// QString::toLocal8Bit as Qt 5 writes it, in both builds. Qt 6's returns a
// buffer of its own, so there the text is encoded into an array of ours that
// the caller can clear. Qt 6 on Unix always writes UTF-8, with U+FFFD for a
// lone surrogate; Qt 5's UTF-8 locale codec writes "?" for one, and nothing
// for one that is the text's last unit: that form is written here. Windows'
// ANSI code page goes through the system's conversion in both.
QByteArray localEightBit(const QString& text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#ifdef Q_OS_WIN
    QStringEncoder encoder(QStringConverter::System); // the ANSI code page
    QByteArray local(encoder.requiredSpace(text.size()), Qt::Uninitialized);
    const char* end = encoder.appendToBuffer(local.data(), text);
    local.truncate(end - local.constData());
#else
    const char16_t* units = unitsOf(text);
    auto count = static_cast<std::size_t>(text.size());
    if (count != 0 && QChar::isSurrogate(units[count - 1])
        && !(QChar::isLowSurrogate(units[count - 1]) && count >= 2
             && QChar::isHighSurrogate(units[count - 2])))
        --count;
    QByteArray local(static_cast<qsizetype>(utf8Size(units, count)), Qt::Uninitialized);
    writeUtf8(units, count, reinterpret_cast<std::uint8_t*>(local.data()));
#endif
    return local;
#else
    return text.toLocal8Bit();
#endif
}

// Whether the local 8-bit form of ASCII text is its code units, as it is in
// UTF-8 and Latin-1. Qt 6 on Unix always uses UTF-8; Windows' ANSI code page
// and Qt 5's other locale codecs are left to the conversion.
bool localFormKeepsAscii()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
#else
    const QTextCodec* codec = QTextCodec::codecForLocale();
    constexpr int utf8Mib = 106;
    constexpr int latin1Mib = 4;
    return codec != nullptr && (codec->mibEnum() == utf8Mib || codec->mibEnum() == latin1Mib);
#endif
}

} // namespace

KeyBytes::KeyBytes(const QString& text)
    : m_size(static_cast<std::size_t>(std::max<qsizetype>(text.size(), blockSize)))
{
    if (m_size > sizeof m_small)
        m_large.resize(m_size);
    std::uint8_t* target = m_size <= sizeof m_small ? m_small : m_large.data();
    const char16_t* units = unitsOf(text);
    const auto count = static_cast<std::size_t>(text.size());
    if (localFormKeepsAscii() && isAscii(units, count)) {
        std::copy_n(units, count, target);
        return;
    }
    QByteArray local = localEightBit(text);
    const WipedOnExit wipeLocal(local);
    const qsizetype taken = std::min<qsizetype>(text.size(), local.size());
    std::copy_n(local.constData(), taken, target);
}

KeyBytes::~KeyBytes()
{
    secureZero(m_small, sizeof m_small);
    secureZero(m_large.data(), m_large.size());
}

ByteVector keyBytes(const QString& text)
{
    const KeyBytes bytes(text);
    return ByteVector(bytes.data(), bytes.data() + bytes.size());
}

} // namespace textdes
