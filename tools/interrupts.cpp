// SPDX-License-Identifier: MIT
#include "interrupts.h"

#include <QFileInfo>

namespace tool {

namespace {

volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void deferSignal(int number)
{
    pendingSignal = number;
    // A second one ends the program at once.
    std::signal(number, SIG_DFL);
}

} // namespace

InterruptsDeferred::InterruptsDeferred(const QString& in, const QString& out)
    : m_active(QFileInfo(in).isFile() && (QFileInfo(out).isFile() || !QFileInfo::exists(out)))
{
    if (!m_active)
        return;
    for (std::size_t i = 0; i < std::size(deferredSignals); ++i) {
        m_previous[i] = std::signal(deferredSignals[i], deferSignal);
        // One the caller ignores (a background job's SIGINT) stays ignored.
        if (m_previous[i] == SIG_IGN)
            std::signal(deferredSignals[i], SIG_IGN);
    }
}

InterruptsDeferred::~InterruptsDeferred()
{
    if (!m_active)
        return;
    for (std::size_t i = 0; i < std::size(deferredSignals); ++i)
        std::signal(deferredSignals[i], m_previous[i]);
    if (pendingSignal != 0) {
        std::signal(pendingSignal, SIG_DFL);
        std::raise(pendingSignal);
    }
}

} // namespace tool
