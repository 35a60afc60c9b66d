// SPDX-License-Identifier: MIT
//
// The progress of long work, for a person at a terminal: one line on
// standard error, redrawn in place, with the percent where the size is
// known, the bytes done and the speed.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

namespace tool {

class ProgressDisplay {
public:
    // Shown only when wanted and standard error is a terminal that nothing
    // else of the command's writes to (its input and output are not the
    // terminal), and only once the work has lasted a second.
    ProgressDisplay(bool wanted, bool readsTerminal, bool writesTerminal);
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;
    // Clears the line.
    ~ProgressDisplay();

    // The bytes done and the total, -1 where it is not known.
    void show(qint64 done, qint64 total);

private:
    void draw(const QString& line);

    bool m_active;
    QElapsedTimer m_clock;
    qint64 m_drawnAt = -1; // ms
    int m_width = 0;       // of the line drawn last
};

// Bytes for a person: "512 bytes", "3.4 MiB", "1.50 GiB".
QString sizeText(qint64 bytes);

// Whether standard error is a terminal; standard input, 0, output, 1.
bool isTerminal(int descriptor);

} // namespace tool
