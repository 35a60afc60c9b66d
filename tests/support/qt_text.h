// SPDX-License-Identifier: MIT

#pragma once

// Where Qt 5 and Qt 6 differ for the tests: choosing the local 8-bit
// encoding, and decoding UTF-8 with a leading U+FEFF kept as a character.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QStringDecoder>
#else
#include <QTextCodec>
#endif

namespace textdes::testing {

#ifdef Q_OS_WIN
constexpr bool isWindows = true;
#else
constexpr bool isWindows = false;
#endif

// Makes `name` the local 8-bit encoding; false where that cannot be done:
// Qt 6 has no codec to set, and its local 8-bit form is UTF-8 always on Unix
// and the ANSI code page on Windows.
inline bool setLocalEncoding(const char* name)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0) && defined(Q_OS_WIN)
    return qstrcmp(name, "UTF-8") == 0 && GetACP() == CP_UTF8;
#elif QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return qstrcmp(name, "UTF-8") == 0;
#else
    QTextCodec* codec = QTextCodec::codecForName(name);
    if (codec == nullptr)
        return false;
    QTextCodec::setCodecForLocale(codec);
    return true;
#endif
}

inline void resetLocalEncoding()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec::setCodecForLocale(nullptr);
#endif
}

inline QString decodedUtf8(const QByteArray& bytes)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
#else
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
#endif
}

} // namespace textdes::testing
