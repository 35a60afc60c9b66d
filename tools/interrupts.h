// SPDX-License-Identifier: MIT
//
// SIGINT, SIGTERM and SIGHUP (and Windows' SIGBREAK) during a file operation.
#pragma once

#include <QString>

#include <csignal>
#include <cstddef>
#include <iterator>

namespace tool {

constexpr int deferredSignals[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
#ifdef SIGBREAK
    SIGBREAK,
#endif
};

// While a regular input is encrypted or decrypted into a regular or new
// output, an interrupt waits for the operation to end, so that OUT is whole
// or as it was and the library's save file beside it is gone; then it ends
// the program as it would have. That operation ends by itself. Reading a
// pipe or a terminal, or writing a device, may wait without end, and
// nothing of the tool's is on disk meanwhile: there an interrupt acts at once.
class InterruptsDeferred {
public:
    InterruptsDeferred(const QString& in, const QString& out);
    InterruptsDeferred(const InterruptsDeferred&) = delete;
    InterruptsDeferred& operator=(const InterruptsDeferred&) = delete;
    ~InterruptsDeferred();

private:
    bool m_active;
    void (*m_previous[std::size(deferredSignals)])(int) = {};
};

} // namespace tool
