// SPDX-License-Identifier: MIT
#include "console.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace tool {

namespace {

// The terminal and its settings while the echo is off, for the signal
// handler to put back.
volatile std::sig_atomic_t echoOffOn = -1;
// Filled before echoOffOn is set, so the handler finds no descriptor without its settings.
termios echoOn{};

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal gets its echo back first. With the default action restored, the raised signal then
// ends the process as if it had not been caught, and the parent sees the real cause.
extern "C" void restoreEchoAndEnd(int signal)
{
    if (echoOffOn >= 0)
        ::tcsetattr(echoOffOn, TCSAFLUSH, &echoOn);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// One write may take fewer bytes than asked, so each call goes on from the count already done; an
// interrupted call is repeated.
bool writeAll(int descriptor, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, or the loop could spin without advancing.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

// A terminal takes the bytes as they are.
Console writeConsole(std::FILE*, const char*, std::size_t)
{
    // None tells the caller to write the bytes itself, as printError does with fwrite.
    return Console::None;
}

std::optional<QByteArray> utf8FromInput(const QByteArray& bytes, InputEncoding encoding)
{
    if (encoding == InputEncoding::Utf8)
        return bytes;
    // Console and Ansi both come here and use the locale's encoding; no input gives nullopt on
    // this platform.
    return QString::fromLocal8Bit(bytes).toUtf8();
}

std::optional<QByteArray> readHiddenLine(const QString& prompt)
{
    // Opening the terminal by name leaves standard input free for redirected data.
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return std::nullopt;
    termios settings{};
    if (::tcgetattr(terminal, &settings) != 0) {
        ::close(terminal);
        return std::nullopt;
    }
    echoOn = settings;
    struct sigaction restoring {};
    restoring.sa_handler = restoreEchoAndEnd;
    struct sigaction previous[std::size(endingSignals)] = {};
    for (std::size_t i = 0; i < std::size(endingSignals); ++i)
        ::sigaction(endingSignals[i], &restoring, &previous[i]);
    // Set before the echo goes off: a signal in between merely puts back settings that have not
    // changed yet.
    echoOffOn = terminal;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(terminal, TCSAFLUSH, &settings);

    std::optional<QByteArray> line;
    if (writeAll(terminal, prompt.toLocal8Bit())) {
        QByteArray typed;
        for (;;) {
            char c = 0;
            const ssize_t got = ::read(terminal, &c, 1);
            if (got < 0 && errno == EINTR)
                continue;
            // End of input or an error also ends the line and keeps what was typed. An immediate
            // end gives an empty line, not nullopt; that is for a missing terminal or a failed
            // prompt.
            if (got <= 0 || c == '\n')
                break;
            typed += c;
        }
        if (typed.endsWith('\r'))
            typed.chop(1);
        line = typed;
    }
    // The line break the echo did not show.
    writeAll(terminal, QByteArray("\n"));

    ::tcsetattr(terminal, TCSAFLUSH, &echoOn);
    // Cleared once the echo is back and before the descriptor closes, so the handler cannot use a
    // closed one.
    echoOffOn = -1;
    for (std::size_t i = 0; i < std::size(endingSignals); ++i)
        ::sigaction(endingSignals[i], &previous[i], nullptr);
    ::close(terminal);
    return line;
}

} // namespace tool
