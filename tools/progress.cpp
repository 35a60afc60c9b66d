// SPDX-License-Identifier: MIT
#include "progress.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tool {

namespace {

constexpr qint64 quietFor = 1000; // ms: short work shows nothing
constexpr qint64 redrawEvery = 250;

} // namespace

bool isTerminal(int descriptor)
{
#ifdef Q_OS_WIN
    return _isatty(descriptor) != 0;
#else
    return ::isatty(descriptor) != 0;
#endif
}

// Two decimals below 10, one from there on: 1536 gives "1.50 KiB" and 10240 "10.0 KiB". Past TiB
// the number just grows.
QString sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', value < 10 ? 2 : 1).arg(QLatin1String(units[unit]));
}

ProgressDisplay::ProgressDisplay(bool wanted, bool readsTerminal, bool writesTerminal)
    : m_active(wanted && isTerminal(2) && !readsTerminal && !writesTerminal)
{
    m_clock.start();
}

ProgressDisplay::~ProgressDisplay()
{
    // The width is still 0 when nothing was drawn, so short work leaves standard error untouched.
    if (m_width > 0) {
        draw(QString());
        std::fputc('\r', stderr);
        std::fflush(stderr);
    }
}

void ProgressDisplay::show(qint64 done, qint64 total)
{
    if (!m_active)
        return;
    const qint64 now = m_clock.elapsed();
    // A negative m_drawnAt means nothing is drawn yet. Calls at 900, 1000, 1200 and 1250 ms draw
    // at 1000 and 1250 only.
    if (now < quietFor || (m_drawnAt >= 0 && now - m_drawnAt < redrawEvery))
        return;
    m_drawnAt = now;
    QString line;
    // A total of 0 or -1 takes the other branch, which also avoids dividing by zero. Multiplying
    // first makes 1 of 3 come out as 33%.
    if (total > 0)
        line = QStringLiteral("%1%  %2 of %3")
                   .arg(qMin<qint64>(100, done * 100 / total), 3)
                   .arg(sizeText(done), sizeText(total));
    else
        line = sizeText(done);
    // The average since construction, not the momentary speed: 5 MiB after 2500 ms show as 2.00
    // MiB/s.
    const qint64 perSecond = done * 1000 / qMax<qint64>(1, now);
    line += QStringLiteral("  %1/s").arg(sizeText(perSecond));
    draw(line);
}

// Over the line before, padded with spaces to its width: a plain "\r"
// works on every terminal, Windows' console too.
void ProgressDisplay::draw(const QString& line)
{
    const QByteArray text = line.toLocal8Bit();
    // Counts bytes, which equal columns while the line is ASCII. A line of 26 after one of 30 gets
    // 4 spaces.
    const int width = text.size();
    std::fprintf(stderr, "\r%s%*s", text.constData(), qMax(0, m_width - width), "");
    std::fflush(stderr);
    m_width = width;
}

} // namespace tool
