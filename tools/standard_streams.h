// SPDX-License-Identifier: MIT
//
// Standard input and output, read and written byte for byte, as devices
// the library's stream operations take.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdio>

#include "utf8.h"

namespace tool {

// Called first of all: a standard stream the program was started without
// (`<&-`, `>&-`) is held open on the null device, so that no file the
// program opens takes its number, and is reported as the system reports a
// closed descriptor ("Bad file descriptor") when used.
void guardStandardStreams();
bool standardInputClosed();

// Help and version: all of it, or a failure.
void writeStandardOutput(const QByteArray& bytes);

// Standard input, read once to its end.
class StandardInput : public QIODevice {
public:
    StandardInput();
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char*, qint64) override { return -1; }
};

// Standard output, or a device the tool opened. The first bytes, up to a
// limit, are held back until release(): an output that stays that small is
// written only when the command succeeds, and a failure found at its end
// leaves nothing printed. Past the limit everything is written as it comes,
// as `openssl enc -d` writes, and a failure at the end means what was
// written is to be discarded.
class HeldBackOutput : public QIODevice {
public:
    // Into target, or standard output without one; named so in messages.
    HeldBackOutput(const QString& name, qint64 heldBack, QIODevice* target = nullptr);
    bool isSequential() const override { return true; }

    const QString& name() const { return m_name; }
    // Writes what is held back; false on a failure, with errorString().
    bool release();
    // Whether anything was written.
    bool written() const { return m_written; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool put(const char* data, qint64 size);

    QString m_name;
    qint64 m_heldBack;
    QIODevice* m_target;
    QByteArray m_held;
    bool m_written = false;
};

// A device read through, refusing (a read error) from the first byte that
// is not UTF-8 on: text in, for a command that takes text.
class TextInput : public QIODevice {
public:
    explicit TextInput(QIODevice& source);
    bool isSequential() const override { return true; }
    bool isText() const { return m_check.finish(); }

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& m_source;
    Utf8Check m_check;
};

// A device read through, noting whether all that passed is text: UTF-8
// with no control character but white space. A ciphertext that is not is
// bytes, as openssl enc writes without -a.
class WatchedInput : public QIODevice {
public:
    explicit WatchedInput(QIODevice& source);
    bool isSequential() const override { return true; }
    bool isText() const { return m_text; }

    // Whether a character is a control character other than white space.
    static bool isControl(unsigned code);

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& m_source;
    Utf8Check m_check;
    bool m_text = true;
};

// Whether an argument is text as WatchedInput tells it: no byte that is
// not UTF-8 (kept escaped), no control character but white space.
bool isText(const QString& argument);

// Whether a regular file begins as text, as WatchedInput tells it: a
// ciphertext that failed to decode, looked at once more. Anything but a
// regular file is not read twice, and counts as text.
bool isTextFile(const QString& path);

// A device written through while what it is given is UTF-8. From the first
// byte that is not, it passes nothing on but takes everything, so that the
// operation goes on to its end and can report a bad decrypt first.
class TextOutput : public QIODevice {
public:
    explicit TextOutput(QIODevice& target);
    bool isSequential() const override { return true; }
    bool isText() const { return m_check.finish(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    QIODevice& m_target;
    Utf8Check m_check;
};

} // namespace tool
