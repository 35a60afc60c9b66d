// SPDX-License-Identifier: MIT
#include "interrupts.h"

namespace tool {

namespace {

volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void holdSignal(int number)
{
    pendingSignal = number;
    // A second one ends the program at once.
    std::signal(number, SIG_DFL);
}

} // namespace

InterruptsHeld::InterruptsHeld(bool held)
    : m_held(held)
{
    if (!m_held)
        return;
    for (std::size_t i = 0; i < std::size(heldSignals); ++i) {
        m_previous[i] = std::signal(heldSignals[i], holdSignal);
        // One the caller ignores (a background job's SIGINT) stays ignored.
        if (m_previous[i] == SIG_IGN)
            std::signal(heldSignals[i], SIG_IGN);
    }
}

InterruptsHeld::~InterruptsHeld()
{
    if (!m_held)
        return;
    for (std::size_t i = 0; i < std::size(heldSignals); ++i)
        std::signal(heldSignals[i], m_previous[i]);
    if (pendingSignal != 0) {
        std::signal(pendingSignal, SIG_DFL);
        std::raise(pendingSignal);
    }
}

bool InterruptsHeld::stopAsked()
{
    return pendingSignal != 0;
}

} // namespace tool
