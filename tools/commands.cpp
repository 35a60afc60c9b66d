// SPDX-License-Identifier: MIT
#include "commands.h"

#include "failure.h"
#include "interrupts.h"
#include "near_miss.h"
#include "progress.h"
#include "standard_streams.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#endif

#ifdef Q_OS_WIN
#include "windows_files.h"

#include <windows.h>

#include <io.h>
#endif

namespace tool {

namespace {

// What standard output holds back before it writes: a plaintext this small
// is printed only once it is known good.
constexpr qint64 heldBack = 4 << 20;

const QString standardName = QStringLiteral("-");
const QString standardOutputName = QStringLiteral("standard output");

// What a bad decrypt comes of, with a passphrase.
QString passphraseCauses(const Invocation& invocation)
{
    return QStringLiteral("wrong passphrase, --pbkdf2, --iter or --md other than when it was made, or "
                          "damaged ciphertext")
        + invocation.badDecryptNote;
}

// The library's message, where the tool can say more.
QString messageOf(const Invocation& invocation, textdes::Status status, const QString& errorString)
{
    switch (status) {
    case textdes::Status::BadPadding:
        if (!invocation.fromPassphrase)
            return errorString;
        return QStringLiteral("bad decrypt: ") + passphraseCauses(invocation);
    case textdes::Status::PassphraseFormat:
        return QStringLiteral("this is OpenSSL's passphrase format (Salted__): give the passphrase with "
                              "--pass-file, TEXTDES_PASS or --pass");
    case textdes::Status::NotUtf8:
        // A wrong key's last block ends in a valid padding about once in 256.
        return QStringLiteral("the plaintext is not UTF-8 text: a bad decrypt whose padding looked right by "
                              "chance (%1), or bytes that are no text, which decrypt-file carries")
            .arg(invocation.fromPassphrase ? passphraseCauses(invocation)
                                           : QStringLiteral("wrong key or IV, or damaged ciphertext"));
    case textdes::Status::MultipleLinks:
        return errorString + QStringLiteral("; --replace-links replaces it all the same");
    default:
        return errorString;
    }
}

template <typename Result>
Result checked(const Invocation& invocation, Result result)
{
    if (!result)
        fail(messageOf(invocation, result.status, result.errorString));
    return result;
}

// A file name as given; bytes that are not UTF-8 would not name the same file.
QString path(const Invocation& invocation, int index)
{
    const QString& name = invocation.arguments[index];
    if (!invocation.line.isUtf8(name))
        usageError(QStringLiteral("file names must be UTF-8"));
    return name;
}

// "-", as every Unix tool reads it, or no argument: standard input.
bool fromStandardInput(const Invocation& invocation)
{
    return invocation.arguments.isEmpty() || invocation.arguments.front() == standardName;
}

bool isStandardOutput(const QString& out)
{
    return out == standardName || out == QLatin1String("/dev/stdout");
}

// A device or a FIFO named as itself: not a link such as /dev/stderr or
// /dev/fd/N, which may lead to a regular file the library writes through
// the descriptor the process holds.
bool isDeviceByItsName(const QString& path)
{
#ifdef Q_OS_WIN
    if (isWindowsDevice(path))
        return true;
#endif
    const QFileInfo info(path);
    return info.exists() && !info.isSymLink() && !info.isFile() && !info.isDir();
}

bool isRegularOrNew(const QString& path)
{
    if (isDeviceByItsName(path))
        return false;
    const QFileInfo info(path);
    return info.isFile() || (!info.exists() && !info.isSymLink());
}

// The other names of a regular file (hard links), 0 where there are none or
// the system does not tell.
qint64 otherNames(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode))
        return static_cast<qint64>(status.st_nlink) - 1;
#else
    if (const qint64 names = windowsLinkCount(path); names > 1)
        return names - 1;
#endif
    return 0;
}

// An operation of the library with the progress display and the interrupts
// it runs under.
class Operation {
public:
    Operation(const Invocation& invocation, bool holdInterrupts, bool readsTerminal, bool writesTerminal)
        : m_interrupts(holdInterrupts)
        , m_display(invocation.progress, readsTerminal, writesTerminal)
    {
        m_options.links = invocation.replaceLinks ? textdes::Links::Replace : textdes::Links::Refuse;
        m_options.progress = [this](qint64 done, qint64 total) {
            m_display.show(done, total);
            return !InterruptsHeld::stopAsked();
        };
    }

    const textdes::FileOptions& options() const { return m_options; }

private:
    InterruptsHeld m_interrupts;
    ProgressDisplay m_display;
    textdes::FileOptions m_options;
};

// Says what a replaced file's other names still hold.
void warnOfOtherNames(const QString& path, qint64 names)
{
    if (names > 0)
        warn(names == 1
                 ? QStringLiteral("%1 had another name (a hard link), which still holds its old contents")
                       .arg(path)
                 : QStringLiteral("%1 had %2 other names (hard links), which still hold its old contents")
                       .arg(path, QString::number(names)));
}

// Why standard input could not be read: its own reason, or for text, not UTF-8.
QString standardInputFailure(const QIODevice& in)
{
    const auto* text = dynamic_cast<const TextInput*>(&in);
    if (text != nullptr && !text->isText())
        return QStringLiteral("standard input is not UTF-8 text; encrypt-file carries any bytes");
    return QStringLiteral("cannot read standard input: %1").arg(in.errorString());
}

// Whether a text form (Base64, hex) refused the ciphertext, as it refuses
// one of bytes; the words after it then say which way takes bytes.
bool isTextFormatRefused(const textdes::Status status)
{
    return status == textdes::Status::NotBase64 || status == textdes::Status::NotHex;
}

const QString bytesNotText = QStringLiteral("; this is bytes, not text (as openssl enc writes without -a): ");

// A stream operation's end: what standard output held back written, or
// the failure in the tool's own names for its streams, saying so when part
// of the output was printed already. standardIn is the device read, where
// standard input is.
void finishStream(const Invocation& invocation, textdes::FileResult result, HeldBackOutput& out,
                  const QIODevice* standardIn)
{
    if (result && !out.release())
        result = {textdes::Status::OutputNotWritable, out.errorString(), textdes::Side::Output};
    if (result)
        return;
    QString message;
    if (result.side == textdes::Side::Output)
        message = QStringLiteral("cannot write %1: %2").arg(out.name(), out.errorString());
    else if (result.side == textdes::Side::Input && standardIn != nullptr)
        message = standardInputFailure(*standardIn);
    else
        message = messageOf(invocation, result.status, result.errorString);
    if (out.written() && result.side != textdes::Side::Output)
        message += QStringLiteral(" (what was written to %1 is to be discarded)").arg(out.name());
    fail(message);
}

// A device or FIFO opened for writing. Neither created nor truncated, should
// the name have become a regular file since it was looked at.
void openDevice(QFile& device, const QString& name)
{
#ifdef Q_OS_UNIX
    const int descriptor = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (descriptor < 0)
        fail(QStringLiteral("cannot write %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    device.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
#else
    QString reason;
    if (!openWindowsDevice(device, name, QIODevice::WriteOnly, reason))
        fail(QStringLiteral("cannot write %1: %2").arg(name, reason));
#endif
}

using StreamOperation = textdes::FileResult (*)(const textdes::Key&, QIODevice&, QIODevice&,
                                                const textdes::Options&, const textdes::FileOptions&);

// IN (a path, or "-") through a stream operation to standard output, or to
// a device or FIFO OUT names.
void streamOut(const Invocation& invocation, const QString& in, const QString& outName,
               StreamOperation operation)
{
    StandardInput standardInput;
    QFile file(in);
    const bool fromStandardInput = in == standardName;
    if (!fromStandardInput) {
        if (in.isEmpty())
            fail(QStringLiteral("no file name given for the input"));
        if (QFileInfo(in).isDir())
            fail(QStringLiteral("cannot read %1: it is a folder").arg(in));
#ifdef Q_OS_WIN
        QString reason;
        if (isWindowsDevice(in) && !openWindowsDevice(file, in, QIODevice::ReadOnly, reason))
            fail(QStringLiteral("cannot read %1: %2").arg(in, reason));
#endif
        if (!file.isOpen() && !file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1: %2").arg(in, file.errorString()));
    }
    QFile device;
    const bool toStandardOutput = isStandardOutput(outName);
    if (!toStandardOutput)
        openDevice(device, outName);
    HeldBackOutput out(toStandardOutput ? standardOutputName : outName, heldBack,
                       toStandardOutput ? nullptr : &device);
    textdes::FileResult result;
    {
        Operation running(invocation, false, fromStandardInput && isTerminal(0),
                          toStandardOutput ? isTerminal(1) : isTerminal(device.handle()));
        QIODevice& source = fromStandardInput ? static_cast<QIODevice&>(standardInput) : file;
        WatchedInput watched(source);
        result = operation(invocation.key, watched, out, invocation.options, running.options());
        if (isTextFormatRefused(result.status) && !watched.isText())
            result.errorString += bytesNotText + QStringLiteral("give --format raw");
    }
    finishStream(invocation, result, out, fromStandardInput ? &standardInput : nullptr);
}

// What encrypt ends its ciphertext with: a line break after a text on one
// line (Base64 in lines ends in one of its own), nothing after raw bytes.
QByteArray lineEnd(const textdes::Options& options)
{
    const bool ended
        = options.encoding == textdes::Encoding::Base64Lines || options.encoding == textdes::Encoding::Raw;
    return ended ? QByteArray() : QByteArray("\n");
}

void encryptText(const Invocation& invocation)
{
    if (!fromStandardInput(invocation)) {
        if (!invocation.line.isUtf8(invocation.arguments.front()))
            fail(QStringLiteral("the text is not UTF-8; encrypt-file carries any bytes"));
        const textdes::BytesResult ciphertext
            = checked(invocation,
                      textdes::encryptToBytes(invocation.key, invocation.arguments.front().toUtf8(),
                                              invocation.options));
        writeStandardOutput(ciphertext.bytes + lineEnd(invocation.options));
        return;
    }
    StandardInput standardInput;
    // Text in another encoding is read whole and made UTF-8 first: a
    // code page's character may be two bytes, which pieces would cut.
    QBuffer converted;
    if (invocation.inputEncoding != InputEncoding::Utf8) {
        const std::optional<QByteArray> text
            = utf8FromInput(standardInput.readAll(), invocation.inputEncoding);
        if (!text)
            fail(QStringLiteral("cannot read standard input: it is not text in that encoding"));
        converted.setData(*text);
        converted.open(QIODevice::ReadOnly);
    }
    TextInput in(invocation.inputEncoding == InputEncoding::Utf8 ? static_cast<QIODevice&>(standardInput)
                                                                 : converted);
    HeldBackOutput out(standardOutputName, heldBack);
    textdes::FileResult result;
    {
        Operation running(invocation, false, isTerminal(0), isTerminal(1));
        result = textdes::encryptStream(invocation.key, in, out, invocation.options, running.options());
    }
    const QByteArray end = lineEnd(invocation.options);
    if (result && out.write(end) != end.size())
        result = {textdes::Status::OutputNotWritable, out.errorString(), textdes::Side::Output};
    finishStream(invocation, result, out, &in);
}

void decryptText(const Invocation& invocation)
{
    if (!fromStandardInput(invocation)) {
        if (invocation.options.encoding == textdes::Encoding::Raw)
            usageError(QStringLiteral("--format raw is bytes, which an argument cannot carry: give them on "
                                      "standard input or decrypt-file them"));
        const QString& ciphertext = invocation.arguments.front();
        textdes::TextResult plaintext = textdes::decryptText(invocation.key, ciphertext, invocation.options);
        if (isTextFormatRefused(plaintext.status) && !isText(ciphertext))
            plaintext.errorString += bytesNotText
                + QStringLiteral("give them on standard input with --format raw, or decrypt-file --format "
                                 "raw IN OUT");
        writeStandardOutput(checked(invocation, plaintext).text.toUtf8());
        return;
    }
    StandardInput standardInput;
    WatchedInput in(standardInput);
    HeldBackOutput out(standardOutputName, heldBack);
    TextOutput text(out);
    textdes::FileResult result;
    {
        Operation running(invocation, false, isTerminal(0), isTerminal(1));
        result = textdes::decryptStream(invocation.key, in, text, invocation.options, running.options());
    }
    if (result && !text.isText())
        result = {textdes::Status::NotUtf8, QString(), textdes::Side::None};
    if (isTextFormatRefused(result.status) && !in.isText())
        result.errorString += bytesNotText
            + QStringLiteral("give --format raw, or decrypt-file --format raw IN OUT for a plaintext of any "
                             "bytes");
    finishStream(invocation, result, out, &in);
}

// IN for a file operation: "-" is standard input, which the library reads
// as the descriptor the process holds.
QString inputPath(const Invocation& invocation)
{
    const QString in = path(invocation, 0);
    if (in != standardName)
        return in;
    if (standardInputClosed())
        fail(QStringLiteral("cannot read standard input: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(EBADF))));
#ifdef Q_OS_UNIX
    return QStringLiteral("/dev/stdin");
#else
    fail(QStringLiteral("cannot write standard input in place: it is no regular file"));
#endif
}

#ifdef Q_OS_WIN
// Standard input into OUT, where Windows has no name of it for the
// library to open: read as a stream into a save file, which replaces a
// regular OUT only once the operation succeeded and it was synced.
void standardInputInto(const Invocation& invocation, const QString& out, StreamOperation operation)
{
    if (isDeviceByItsName(out)) {
        streamOut(invocation, standardName, out, operation);
        return;
    }
    if (QFileInfo(out).isDir())
        fail(QStringLiteral("cannot write %1: it is a folder").arg(out));
    const qint64 names = otherNames(out);
    if (names > 0 && !invocation.replaceLinks)
        fail(messageOf(invocation, textdes::Status::MultipleLinks,
                       QStringLiteral("cannot write %1: it has %2 names (hard links), which would go on "
                                      "holding what it holds now")
                           .arg(out, QString::number(names + 1))));
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
    StandardInput in;
    textdes::FileResult result;
    {
        // An interrupt waits for the next piece only where one is sure to come.
        const bool fromFile = GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_DISK;
        Operation running(invocation, fromFile, isTerminal(0), false);
        result = operation(invocation.key, in, file, invocation.options, running.options());
    }
    if (result) {
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
        if (!file.flush() || handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle) || !file.commit())
            fail(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
        warnOfOtherNames(out, names);
        return;
    }
    if (result.side == textdes::Side::Output)
        fail(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
    if (result.side == textdes::Side::Input)
        fail(standardInputFailure(in));
    fail(messageOf(invocation, result.status, result.errorString));
}
#endif

void encryptFile(const Invocation& invocation)
{
    const bool inPlace = invocation.arguments.size() == 1;
    if (!inPlace && isStandardOutput(path(invocation, 1))) {
        streamOut(invocation, path(invocation, 0), path(invocation, 1), textdes::encryptStream);
        return;
    }
#ifdef Q_OS_WIN
    if (!inPlace && path(invocation, 0) == standardName) {
        standardInputInto(invocation, path(invocation, 1), textdes::encryptStream);
        return;
    }
#endif
    const QString in = inputPath(invocation);
    const QString out = inPlace ? in : path(invocation, 1);
    const qint64 names = invocation.replaceLinks ? otherNames(out) : 0;
    textdes::FileResult result;
    {
        Operation running(invocation, QFileInfo(in).isFile() && isRegularOrNew(out), false, false);
        result = inPlace
            ? textdes::encryptFile(invocation.key, in, invocation.options, running.options())
            : textdes::encryptFile(invocation.key, in, out, invocation.options, running.options());
    }
    checked(invocation, result);
    warnOfOtherNames(out, names);
}

void decryptFile(const Invocation& invocation)
{
    const QString out = invocation.arguments.size() > 1 ? path(invocation, 1) : standardName;
    // Into a device the library would hold the whole plaintext, to check it first.
    if (isStandardOutput(out) || isDeviceByItsName(out)) {
        streamOut(invocation, path(invocation, 0), out, textdes::decryptStream);
        return;
    }
#ifdef Q_OS_WIN
    if (path(invocation, 0) == standardName) {
        standardInputInto(invocation, out, textdes::decryptStream);
        return;
    }
#endif
    const QString in = inputPath(invocation);
    const qint64 names = invocation.replaceLinks ? otherNames(out) : 0;
    textdes::FileResult result;
    {
        Operation running(invocation, QFileInfo(in).isFile() && isRegularOrNew(out), false, false);
        result = textdes::decryptFile(invocation.key, in, out, invocation.options, running.options());
    }
    if (isTextFormatRefused(result.status) && !isTextFile(in))
        result.errorString += bytesNotText + QStringLiteral("give --format raw");
    checked(invocation, result);
    warnOfOtherNames(out, names);
}

constexpr Command commands[] = {
    {"encrypt", 0, 1, "[TEXT]", encryptText},
    {"decrypt", 0, 1, "[CIPHERTEXT]", decryptText},
    {"encrypt-file", 1, 2, "IN [OUT]", encryptFile},
    {"decrypt-file", 1, 2, "IN [OUT]", decryptFile},
};

} // namespace

const Command& commandFor(const QString& name, int argumentCount)
{
    const Command* command = nullptr;
    for (const Command& candidate : commands) {
        if (name == QLatin1String(candidate.name))
            command = &candidate;
    }
    if (command == nullptr) {
        QStringList names{QStringLiteral("identify")};
        for (const Command& candidate : commands)
            names << QString::fromLatin1(candidate.name);
        const std::optional<QString> meant = nearMiss(name, names);
        usageError(QStringLiteral("unknown command \"%1\"%2")
                       .arg(name, meant ? QStringLiteral("; did you mean %1?").arg(*meant) : QString()));
    }
    if (argumentCount < command->minArguments || argumentCount > command->maxArguments)
        usageError(QStringLiteral("%1 takes %2").arg(name, QString::fromLatin1(command->arguments)));
    return *command;
}

const char* const description = R"(Encrypts and decrypts with DES or Triple-DES, in CBC mode with PKCS#5
padding unless --cipher, --mode or --padding say otherwise, as Base64: byte
for byte what `openssl enc -des-cbc -a -A` and Java's DES/CBC/PKCS5Padding
give for the same key and IV bytes.

Commands:
  encrypt [TEXT]            Prints the Base64 ciphertext of TEXT, or of all of
                            standard input (UTF-8 text), and a line break.
  decrypt [CIPHERTEXT]      Prints the plaintext of CIPHERTEXT, or of standard
                            input, exactly. White space around it and line
                            breaks inside it are ignored.
  encrypt-file IN [OUT]     Encrypts the file IN (any bytes) into OUT, or in
                            place.
  decrypt-file IN [OUT]     Decrypts the file IN into OUT, or prints it.
  identify [CIPHERTEXT]     Tries the dialects other systems write (encodings,
                            key forms, IVs, modes, paddings, passphrase
                            derivations) with the key, IV or passphrase
                            given, and prints the candidates that decrypt
                            (--in FILE, --all, --json, --no-pbkdf2,
                            --budget MS).

The key and the IV come from an option, or else from the variables
TEXTDES_KEY and TEXTDES_IV (text) or TEXTDES_KEY_HEX and TEXTDES_IV_HEX (hex).
As text, a key of 8 characters is DES, one of 16 or 24 Triple-DES with two or
three keys, and an IV has 8; shorter ones are extended with zero bytes. In hex
they are the bytes that `openssl enc -K ... -iv ...` takes: a key of 8, 16 or
24 bytes (des-cbc, des-ede-cbc, des-ede3-cbc) and an IV of 8. --key-file and
--iv-file read the file's first line, --key-hex-file and --iv-hex-file the hex
the file holds. ECB needs no IV.

With a passphrase (--pass-file, --pass-fd, --pass-stdin, TEXTDES_PASS or
--pass) instead, the text is OpenSSL's passphrase format, "Salted__", a salt
and the ciphertext, as `openssl enc -pbkdf2 -a -A` writes it; --cipher sets
the key length. Given neither a key nor a passphrase, the tool asks for one on
the terminal, twice to encrypt. decrypt-file also reads the binary form
openssl enc writes without -a. The key and IV are derived by
PBKDF2-HMAC-SHA256 with 10000 iterations (--iter N); --md without --pbkdf2
reads files made without -pbkdf2 (OpenSSL's older EVP_BytesToKey). --salt
HEX and --nosalt as openssl's -S and -nosalt; --print-key prints the salt,
key and IV, as openssl enc -P.

--format writes and reads the ciphertext as base64 (one line, the default),
base64-lines (-a), base64url, hex or raw bytes (openssl enc without -a).

"-" is standard input as IN or TEXT, standard output as OUT. A regular OUT
is replaced only once written whole; a plaintext to a stream is written as it
comes, and a failure at the end says to discard it. An interrupt while
encrypt-file or decrypt-file turns a regular file into OUT stops it at the
next piece and leaves OUT as it was; anywhere else it acts at once. On a
terminal, long work shows its progress on standard error.

Exit status: 0 on success, 1 on a failure (an unreadable input, an unwritable
output, a ciphertext that is not Base64, a bad decrypt; for identify, no
dialect decrypts), 2 on a usage error, 3 when identify finds two or more
candidates equally good.)";

} // namespace tool
