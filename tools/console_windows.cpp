// SPDX-License-Identifier: MIT
#include "console.h"

#include "failure.h"

#include <windows.h>

#include <io.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tool {

namespace {

HANDLE consoleOf(std::FILE* stream)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

// The bytes up to the last whole UTF-8 sequence: a lead byte whose
// continuation bytes have not all come yet stays behind, with them.
std::size_t wholeSequences(const std::string& bytes)
{
    std::size_t start = bytes.size();
    while (start > 0 && bytes.size() - start < 3
           && (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return bytes.size();
    const auto lead = static_cast<unsigned char>(bytes[start - 1]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > bytes.size() - (start - 1) ? start - 1 : bytes.size();
}

// A code page of the system's locale: the manifest makes the program's own
// GetACP() and GetOEMCP() UTF-8.
UINT systemCodePage(LCTYPE which, UINT otherwise)
{
    DWORD codePage = 0;
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, which | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPWSTR>(&codePage), sizeof codePage / sizeof(wchar_t))
        == 0)
        return otherwise;
    return codePage;
}

// The ANSI code page, as Notepad's "ANSI" files have it.
UINT systemAnsiCodePage()
{
    return systemCodePage(LOCALE_IDEFAULTANSICODEPAGE, GetACP());
}

// Whether the program has a console: without one (started by a service, or
// detached, its streams redirected) Windows may still answer GetConsoleCP
// with a code page that is not the text's.
bool hasConsole()
{
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(input);
    return true;
}

// The console's code page; without a console, the system's OEM code page,
// which a console of cmd would have, said on standard error as it is a guess.
UINT consoleCodePage()
{
    const UINT codePage = hasConsole() ? GetConsoleCP() : 0;
    if (codePage != 0)
        return codePage;
    const UINT oem = systemCodePage(LOCALE_IDEFAULTCODEPAGE, GetOEMCP());
    warn(QStringLiteral("no console to take the code page of: the text is read in the OEM code page, %1")
             .arg(oem));
    return oem;
}

// The console's input and its mode while the echo is off, for the Ctrl-C
// handler to put back.
HANDLE echoOffOn = nullptr;
DWORD echoOnMode = 0;

BOOL WINAPI restoreEcho(DWORD)
{
    if (echoOffOn != nullptr)
        SetConsoleMode(echoOffOn, echoOnMode);
    return FALSE; // and on to the handler that ends the program
}

} // namespace

Console writeConsole(std::FILE* stream, const char* utf8, std::size_t size)
{
    const HANDLE console = consoleOf(stream);
    if (console == nullptr)
        return Console::None;
    static std::string pending[2];
    std::string& waiting = pending[stream == stderr ? 1 : 0];
    waiting.append(utf8, size);
    const std::size_t whole = wholeSequences(waiting);
    const QString text = QString::fromUtf8(waiting.data(), static_cast<int>(whole));
    waiting.erase(0, whole);
    // In pieces, as older consoles refuse one write past 64 KiB; a piece
    // does not end between the two halves of a surrogate pair.
    const auto* data = reinterpret_cast<const wchar_t*>(text.utf16());
    std::size_t left = static_cast<std::size_t>(text.size());
    while (left > 0) {
        DWORD piece = static_cast<DWORD>(std::min<std::size_t>(left, 8192));
        if (piece < left && IS_HIGH_SURROGATE(data[piece - 1]))
            --piece;
        DWORD written = 0;
        if (WriteConsoleW(console, data, piece, &written, nullptr) == 0 || written == 0)
            return Console::Failed;
        data += written;
        left -= written;
    }
    return Console::Written;
}

std::optional<QByteArray> utf8FromInput(const QByteArray& bytes, InputEncoding encoding)
{
    if (encoding == InputEncoding::Utf8 || bytes.isEmpty())
        return bytes;
    const UINT codePage = encoding == InputEncoding::Console ? consoleCodePage() : systemAnsiCodePage();
    const int wide = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.constData(),
                                         static_cast<int>(bytes.size()), nullptr, 0);
    if (wide == 0)
        return std::nullopt;
    std::vector<wchar_t> text(static_cast<std::size_t>(wide));
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.constData(), static_cast<int>(bytes.size()),
                        text.data(), wide);
    return QString::fromWCharArray(text.data(), wide).toUtf8();
}

std::optional<QByteArray> readHiddenLine(const QString& prompt)
{
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (output == INVALID_HANDLE_VALUE || GetConsoleMode(input, &mode) == 0) {
        CloseHandle(input);
        if (output != INVALID_HANDLE_VALUE)
            CloseHandle(output);
        return std::nullopt;
    }
    echoOnMode = mode;
    echoOffOn = input;
    SetConsoleCtrlHandler(restoreEcho, TRUE);
    SetConsoleMode(input, (mode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT);

    const auto write = [&](const QString& text) {
        DWORD written = 0;
        return WriteConsoleW(output, reinterpret_cast<const wchar_t*>(text.utf16()),
                             static_cast<DWORD>(text.size()), &written, nullptr)
            != 0;
    };
    std::optional<QByteArray> line;
    if (write(prompt)) {
        std::wstring typed;
        for (;;) {
            wchar_t piece[256];
            DWORD read = 0;
            if (ReadConsoleW(input, piece, 256, &read, nullptr) == 0 || read == 0)
                break;
            typed.append(piece, read);
            if (typed.find(L'\n') != std::wstring::npos)
                break;
        }
        typed.resize(std::min(typed.size(), std::min(typed.find(L'\r'), typed.find(L'\n'))));
        line = QString::fromWCharArray(typed.data(), static_cast<int>(typed.size())).toUtf8();
        SecureZeroMemory(&typed[0], typed.size() * sizeof(wchar_t));
    }
    write(QStringLiteral("\r\n"));

    SetConsoleMode(input, mode);
    echoOffOn = nullptr;
    SetConsoleCtrlHandler(restoreEcho, FALSE);
    CloseHandle(output);
    CloseHandle(input);
    return line;
}

} // namespace tool
