// SPDX-License-Identifier: MIT
//
// Standard output and error where they are a Windows console, which shows
// text through its wide-character call rather than bytes in its code page;
// and text on standard input in an encoding other than UTF-8, as cmd pipes
// it. Elsewhere, and into a file or a pipe, the tool writes UTF-8 bytes.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdio>
#include <optional>

namespace tool {

enum class Console { None, Written, Failed };

// UTF-8 bytes onto the stream where it is a console: None, having written
// nothing, where it is not. A sequence cut at the end waits for the rest.
Console writeConsole(std::FILE* stream, const char* utf8, std::size_t size);

// The encodings --encoding names: UTF-8, the console's code page or
// the system's ANSI code page (elsewhere both are the locale's encoding).
enum class InputEncoding { Utf8, Console, Ansi };

// The text's bytes as UTF-8, or nothing for bytes the encoding does not
// have.
std::optional<QByteArray> utf8FromInput(const QByteArray& bytes, InputEncoding encoding);

// A line typed on the terminal after the prompt, echo off, without its line
// end; nothing where the program has no terminal (/dev/tty, or the console's
// CONIN$ on Windows). The echo is turned back on also when a signal ends the
// program meanwhile.
std::optional<QByteArray> readHiddenLine(const QString& prompt);

} // namespace tool
