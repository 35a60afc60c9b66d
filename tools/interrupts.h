// SPDX-License-Identifier: MIT
//
// SIGINT, SIGTERM and SIGHUP (and Windows' SIGBREAK; its console's Ctrl-C
// and Ctrl-Break reach the program as SIGINT and SIGBREAK) during a file
// operation.
#pragma once

#include <csignal>
#include <cstddef>
#include <iterator>

namespace tool {

constexpr int heldSignals[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
#ifdef SIGBREAK
    SIGBREAK,
#endif
};

// While the library writes a save file beside OUT (a regular input into a
// regular or new output), the first interrupt is held: the operation stops
// at its next piece, through the progress callback asking stopAsked(),
// discards its save file and leaves OUT as it was; then the program ends by
// that signal. A second one ends it at once. Reading a pipe or a terminal,
// or writing a device, may wait without end and leaves nothing of the
// tool's on disk: there the interrupts are not held and act at once.
class InterruptsHeld {
public:
    explicit InterruptsHeld(bool held);
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
    // Ends the program by the signal held, if one came.
    ~InterruptsHeld();

    // Whether an interrupt came: the operation is to stop.
    static bool stopAsked();

private:
    bool m_held;
    void (*m_previous[std::size(heldSignals)])(int) = {};
};

} // namespace tool
