// SPDX-License-Identifier: MIT
//
// textdes: DES and Triple-DES with Base64 from a shell, CBC with PKCS#5
// padding unless asked otherwise, on the library's reporting API. Each command reads its input once,
// transforms it in memory and writes its output once: the plaintext goes to OUT or to standard output and
// nowhere else.
#include <textdes/textdes.h>

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <utility>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// These values are the exit codes the shell sees, so scripts depend on the numbers. Failure is for
// input, output and cipher errors, UsageError for a command line or environment the tool refuses.
enum ExitStatus { Success = 0, Failure = 1, UsageError = 2 };

// Ends the program: main prints the message on one line and exits with the
// status. Thrown so that every object on the way out is destroyed.
struct Stop {
    ExitStatus status;
    QString message;
};

QString programName()
{
    return QCoreApplication::applicationName();
}

[[noreturn]] void fail(const QString& message)
{
    throw Stop{Failure, message};
}

[[noreturn]] void usageError(const QString& message)
{
    // Both values go into one arg call, which replaces the markers in a single pass. A message
    // quoting user text such as "%2" therefore keeps it as typed, where chained calls would fill
    // it with the program name.
    throw Stop{UsageError, QStringLiteral("%1 (see %2 --help)").arg(message, programName())};
}

void printError(const QString& message)
{
    // The byte arrays made here are temporaries that live until the end of the whole statement, so
    // the pointers stay valid while fprintf reads them. The message is passed as data for %s, so a
    // percent sign in it is printed as it is.
    std::fprintf(stderr, "%s: %s\n", programName().toLocal8Bit().constData(),
                 message.toLocal8Bit().constData());
}

void warn(const QString& message)
{
    printError(QStringLiteral("warning: ") + message);
}

// The text of UTF-8 bytes, or nothing when they are not UTF-8. Valid UTF-8
// alone comes back unchanged from a round trip through QString, which
// replaces anything else; a leading byte-order mark, which fromUtf8 drops,
// is kept as a character.
std::optional<QString> utf8Text(const QByteArray& bytes)
{
    const bool byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    const int start = byteOrderMark ? 3 : 0;
    // body shares the memory of bytes without copying it, so it must not outlive the parameter.
    // Skipping the mark matters for the comparison below: fromUtf8 would drop it and the round
    // trip would then come out three bytes short.
    const QByteArray body = QByteArray::fromRawData(bytes.constData() + start, bytes.size() - start);
    // The size is passed along so that a zero byte inside the input does not end the text early.
    QString text = QString::fromUtf8(body.constData(), body.size());
    // A lone byte FF, for example, decodes to U+FFFD, which encodes back to the three bytes EF BF
    // BD; they differ from the input and the result is nothing. Input that really holds EF BF BD
    // comes back equal and is accepted.
    if (text.toUtf8() != body)
        return std::nullopt;
    if (byteOrderMark)
        text.prepend(QChar(0xFEFF));
    return text;
}

// --- The command line, as the user typed it ----------------------------------

// The arguments, and those whose bytes are not UTF-8 (in their replaced
// form). Windows hands Qt the command line as UTF-16, so there is no such
// argument there; elsewhere Qt's decoding would pass U+FFFD on silently.
struct CommandLine {
    QStringList arguments;
    QStringList notUtf8;

    // Asks about a value the parser handed back, which may be only part of an argument. For "--key
    // VALUE" the value is a whole entry of notUtf8; for "--key=VALUE" the entry is the whole
    // string, so the value is looked for after an equals sign. Where notUtf8 is empty, as on
    // Windows, the answer is true.
    bool isUtf8(const QString& value) const
    {
        for (const QString& argument : notUtf8) {
            if (argument == value || argument.endsWith(QLatin1Char('=') + value))
                return false;
        }
        return true;
    }
};

CommandLine commandLine(int argc, char* argv[])
{
    CommandLine line;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    // Needs the QCoreApplication object to exist already; main constructs it before it calls this
    // function.
    line.arguments = QCoreApplication::arguments();
#else
    // Entry 0, the program's own path, is kept: the parser skips the first item of the list it is
    // given, and the help text looks for that path in Qt's usage line.
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        if (const std::optional<QString> text = utf8Text(bytes)) {
            line.arguments << *text;
        } else {
            line.arguments << QString::fromUtf8(bytes);
            // The same replaced string goes into both lists. isUtf8 relies on this, since the
            // values it compares come from the parser, which has seen only the entries in
            // arguments.
            line.notUtf8 << line.arguments.back();
        }
    }
#endif
    return line;
}

// A variable's value as bytes, to be checked as UTF-8 like the arguments.
std::optional<QByteArray> environmentVariable(const char* name)
{
    // Set but empty is not the same as unset: it gives an empty array, not nothing. An empty
    // TEXTDES_KEY is thus reported as an empty key, and is not passed over as if no key had been
    // given.
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
#ifdef Q_OS_WIN
    return qEnvironmentVariable(name).toUtf8();
#else
    return qgetenv(name);
#endif
}

// --- Standard input and output -----------------------------------------------

QByteArray readStandardInput()
{
#ifdef Q_OS_WIN
    // QFile on the C stream of a pipe fails there (its position is out of
    // range), so the stream is read as it is, in binary mode.
    QByteArray bytes;
    char piece[65536];
    std::size_t count = 0;
    // fread returns 0 both at the end of the input and on an error, so the loop alone cannot tell
    // them apart; ferror below does. A piece holds at most 65536 bytes, so its count fits the int
    // that append is given.
    while ((count = std::fread(piece, 1, sizeof piece, stdin)) > 0)
        bytes.append(piece, static_cast<int>(count));
    if (std::ferror(stdin) != 0)
        fail(QStringLiteral("cannot read standard input: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return bytes;
#else
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read standard input: %1").arg(input.errorString()));
    QByteArray bytes = input.readAll();
    // readAll has no way to report an error in its result and returns what it got so far. Without
    // this check, input cut off by a read error would be encrypted or decrypted as if it were
    // complete.
    if (input.error() != QFileDevice::NoError)
        fail(QStringLiteral("cannot read standard input: %1").arg(input.errorString()));
    return bytes;
#endif
}

void writeStandardOutput(const QByteArray& bytes)
{
    QFile output;
    // The three steps run left to right and stop at the first that fails. The flush belongs to the
    // check: bytes may still sit in a buffer after a write that reported success, and an error
    // such as a full disk may show only when they are pushed out.
    if (!output.open(stdout, QIODevice::WriteOnly) || output.write(bytes) != bytes.size() || !output.flush())
        fail(QStringLiteral("cannot write standard output: %1").arg(output.errorString()));
}

// --- Interrupts ---------------------------------------------------------------

volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void deferSignal(int number)
{
    // The handler does no more than store a number and reset the signal, because little else is
    // allowed inside a signal handler. Zero stands for no signal pending, which works since signal
    // numbers are positive.
    pendingSignal = number;
    // A second one ends the program at once.
    std::signal(number, SIG_DFL);
}

// SIGHUP and SIGBREAK exist only on some platforms, hence the conditions. The array of saved
// handlers in InterruptsDeferred takes its size from this list, and both of its loops run over it,
// so a signal added here is saved and restored as well.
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
    // The decision is taken once, before the operation starts, and kept in m_active. It could come
    // out differently afterwards, when OUT may have been created, and the destructor must restore
    // handlers exactly when the constructor replaced them.
    InterruptsDeferred(const QString& in, const QString& out)
        : m_active(QFileInfo(in).isFile() && (QFileInfo(out).isFile() || !QFileInfo::exists(out)))
    {
        if (!m_active)
            return;
        for (std::size_t i = 0; i < std::size(deferredSignals); ++i) {
            // signal returns the handler it replaces, so the old one is known only after
            // deferSignal is installed. That is why an ignored signal is set back to ignored in a
            // second step.
            m_previous[i] = std::signal(deferredSignals[i], deferSignal);
            // One the caller ignores (a background job's SIGINT) stays ignored.
            if (m_previous[i] == SIG_IGN)
                std::signal(deferredSignals[i], SIG_IGN);
        }
    }
    InterruptsDeferred(const InterruptsDeferred&) = delete;
    InterruptsDeferred& operator=(const InterruptsDeferred&) = delete;
    // The handlers are restored first, and only then is a waiting signal raised again with its
    // default action. The process so ends by the signal itself, and its parent sees that rather
    // than an ordinary exit code. Code after the guarded block, such as the check of the result,
    // is then not reached.
    ~InterruptsDeferred()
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

private:
    bool m_active;
    // Holds the earlier handlers at the same indexes as deferredSignals. The entries mean
    // something only when m_active is true.
    void (*m_previous[std::size(deferredSignals)])(int) = {};
};

// --- Keys and IVs -------------------------------------------------------------

// Where a key or an IV can come from, named for its messages.
struct SecretOptions {
    // This is more than wording for messages: hexBytes and warnAboutLength compare it with "key"
    // to choose the permitted lengths. Changing or translating the text would make a key be
    // treated as an IV.
    QString what; // "key" or "IV"
    QCommandLineOption text;
    QCommandLineOption file;
    QCommandLineOption hex;
    // The two variable names are borrowed pointers, not copies, so they must outlive the struct;
    // run passes string literals.
    const char* variable;
    const char* hexVariable;
};

// Either text or bytes is filled, and hex tells which. Code that reads a Secret has to look at hex
// first, as keyOf and keySizeOf do.
struct Secret {
    bool given = true; // false for an ECB call's absent IV
    bool hex = false;
    QString text;     // as text: the characters
    QByteArray bytes; // in hex: the bytes
};

// Bounds what firstLine gathers in memory. A path that names a device or a large binary file might
// not yield a line break for a very long time, or at all.
constexpr qint64 longestKeyFile = 64 * 1024;

// A key file's first line, or all of it when it has no line break: a
// trailing CR and a leading byte-order mark are an editor's, no part of it.
QByteArray firstLine(const QString& path, const QString& what)
{
    QFile file(path);
    const auto cannotRead = [&](const QString& reason) {
        fail(QStringLiteral("cannot read the %1 file %2: %3").arg(what, path, reason));
    };
    if (!file.open(QIODevice::ReadOnly))
        cannotRead(file.errorString());
    QByteArray line;
    // Reads in pieces of up to 4096 bytes and stops at the first piece with a line break, so a
    // long file is not read to its end. An empty file leaves the line empty, which the callers
    // then report as an empty key, IV or passphrase.
    while (!line.contains('\n')) {
        const QByteArray piece = file.read(4096);
        // The error is looked at before the empty piece, because a failed read also gives an empty
        // piece and would otherwise pass for the end of the file.
        if (file.error() != QFileDevice::NoError)
            cannotRead(file.errorString());
        if (piece.isEmpty())
            break;
        line += piece;
        if (line.size() > longestKeyFile)
            cannotRead(QStringLiteral("its first line is longer than %1 bytes").arg(longestKeyFile));
    }
    // The order matters: the CR is the last byte only after the line has been cut at its LF. The
    // bytes EF BB BF 61 62 0D 0A become "ab". One CR at most is removed, and spaces or tabs at
    // either end remain part of the secret.
    line.truncate(line.indexOf('\n') >= 0 ? line.indexOf('\n') : line.size());
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    return line;
}

bool isHexDigit(QChar c)
{
    // Compares with the ASCII ranges on purpose: QChar's own digit test also accepts the digits of
    // other scripts, which are not hex. Capitals are accepted as well as small letters.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Hex as `openssl enc -K/-iv` takes it, but of exactly the length a key or
// IV has (OpenSSL pads a short one with zero bytes and cuts a long one).
QByteArray hexBytes(const QString& hex, const QString& source, const SecretOptions& options)
{
    const bool isKey = options.what == QLatin1String("key");
    const QString lengths = isKey ? QStringLiteral("8, 16 or 24 bytes (16, 32 or 48 hex digits)")
                                  : QStringLiteral("8 bytes (16 hex digits)");
    // This has to come before fromHex, which skips characters that are not hex digits without
    // reporting them. A mistyped digit would then quietly give different or fewer bytes.
    for (const QChar c : hex) {
        if (!isHexDigit(c))
            usageError(QStringLiteral("%1 takes hex digits only, 0-9 and a-f").arg(source));
    }
    const int size = hex.size() / 2;
    // The test for an even count is needed beside the size, since the division rounds down: 17
    // digits would give 8 and pass for a DES key. An empty string gives 0 and is refused, so a hex
    // secret that gets past here is never empty.
    const bool goodSize = hex.size() % 2 == 0 && (isKey ? size == 8 || size == 16 || size == 24 : size == 8);
    if (!goodSize)
        usageError(
            QStringLiteral("%1 takes %2, not %3 digits").arg(source, lengths, QString::number(hex.size())));
    return QByteArray::fromHex(hex.toLatin1());
}

QString nameOf(const QCommandLineOption& option)
{
    // Takes the first of an option's names, without dashes; the callers add those. Messages built
    // this way follow a renamed option without being edited.
    return option.names().constFirst();
}

[[noreturn]] void notUtf8(const SecretOptions& options)
{
    usageError(QStringLiteral("the %1 is not UTF-8 text; give its bytes with --%2")
                   .arg(options.what, nameOf(options.hex)));
}

QString utf8Secret(const QByteArray& bytes, const SecretOptions& options)
{
    std::optional<QString> text = utf8Text(bytes);
    if (!text)
        notUtf8(options);
    return *text;
}

// The key or IV as given. An IV that is not needed (ECB) may be absent.
Secret secret(const QCommandLineParser& parser, const CommandLine& line, const SecretOptions& options,
              bool needed = true)
{
    const QString& what = options.what;
    int given = 0;
    for (const QCommandLineOption* option : {&options.text, &options.file, &options.hex}) {
        // Qt's value() returns the last of several values without complaint, so a repeated option
        // would silently override the earlier one. Repeats of one option are caught here, and a
        // mix of different ones by the sum below.
        if (parser.values(*option).size() > 1)
            usageError(QStringLiteral("--%1 is given twice").arg(nameOf(*option)));
        given += parser.isSet(*option) ? 1 : 0;
    }
    if (given > 1)
        usageError(QStringLiteral("give the %1 once: with --%2, --%3 or --%4")
                       .arg(what, nameOf(options.text), nameOf(options.file), nameOf(options.hex)));

    Secret secret;
    const auto fromArgument = [&](const QString& value) {
        if (!line.isUtf8(value))
            notUtf8(options);
        return value;
    };
    const QString variable = QString::fromLatin1(options.variable);
    const QString hexVariable = QString::fromLatin1(options.hexVariable);
    // The sources are tried in a fixed order, and the environment is read only when none of the
    // three options is present. A key option therefore wins over TEXTDES_KEY and TEXTDES_KEY_HEX,
    // even when both of those are set.
    if (parser.isSet(options.text)) {
        secret.text = fromArgument(parser.value(options.text));
    } else if (parser.isSet(options.file)) {
        secret.text = utf8Secret(firstLine(fromArgument(parser.value(options.file)), what), options);
    } else if (parser.isSet(options.hex)) {
        secret.hex = true;
        // No UTF-8 check is needed for this value: a replaced character is not a hex digit, so
        // hexBytes refuses it anyway.
        secret.bytes
            = hexBytes(parser.value(options.hex), QLatin1String("--") + nameOf(options.hex), options);
    } else {
        const std::optional<QByteArray> text = environmentVariable(options.variable);
        const std::optional<QByteArray> hex = environmentVariable(options.hexVariable);
        if (text && hex)
            usageError(
                QStringLiteral("%1 and %2 are both set; give the %3 once").arg(variable, hexVariable, what));
        if (text) {
            secret.text = utf8Secret(*text, options);
        } else if (hex) {
            secret.hex = true;
            // fromLatin1 turns each byte into one character, so a byte outside ASCII survives as
            // something the digit check then refuses.
            secret.bytes = hexBytes(QString::fromLatin1(*hex), hexVariable, options);
        } else if (!needed) {
            // Returns at once, because the check for an empty text at the end would otherwise
            // refuse an IV that is allowed to be absent.
            secret.given = false;
            return secret;
        } else {
            usageError(
                QStringLiteral("no %1: give --%2 PATH, %3, --%4 HEX or --%5 TEXT")
                    .arg(what, nameOf(options.file), variable, nameOf(options.hex), nameOf(options.text)));
        }
    }
    if (!secret.hex && secret.text.isEmpty())
        usageError(QStringLiteral("the %1 is empty").arg(what));
    return secret;
}

// What the library makes of a text key or IV that is not 8, 16 or 24
// characters long, said before it is used.
void warnAboutLength(const Secret& secret, const QString& what)
{
    // Counts the UTF-16 units of the QString, not bytes, so one character outside the basic plane
    // counts as 2. The bands below have to stay in step with keySizeOf: a key of 20 is said here
    // to count as 16 and gives 16 there. Lengths of exactly 8, 16 or 24 for a key and 8 for an IV
    // give no warning.
    const int length = secret.text.size();
    const bool isKey = what == QLatin1String("key");
    if (length < 8) {
        warn(QStringLiteral("the %1 has fewer than 8 characters and is extended with zero bytes").arg(what));
        return;
    }
    const QString counted = QStringLiteral("the %1 has %2 characters; only the first %3 count (%4)");
    const QString characters = QString::number(length);
    if (!isKey && length > 8)
        warn(counted.arg(what, characters, QStringLiteral("8"), QStringLiteral("an IV is one 8-byte block")));
    else if (isKey && length > 8 && length < 16)
        warn(counted.arg(what, characters, QStringLiteral("8"),
                         QStringLiteral("DES takes 8, two-key Triple-DES 16, three-key 24")));
    else if (isKey && length > 16 && length < 24)
        warn(counted.arg(what, characters, QStringLiteral("16"),
                         QStringLiteral("two-key Triple-DES takes 16, three-key 24")));
    else if (isKey && length > 24)
        warn(counted.arg(what, characters, QStringLiteral("24"),
                         QStringLiteral("three-key Triple-DES takes 24")));
}

void warnAboutCharacters(const Secret& secret, const SecretOptions& options)
{
    for (const QChar c : secret.text) {
        // One such character is enough, so the function returns after the first and warns once for
        // each secret. A byte-order mark in a variable or an argument also ends up here: utf8Text
        // keeps it as U+FEFF, while firstLine removes it from files.
        if (c.unicode() > 0x7F) {
            warn(QStringLiteral("the %1 has characters outside ASCII, whose bytes depend on the system's "
                                "encoding; --%2 gives its bytes exactly")
                     .arg(options.what, nameOf(options.hex)));
            return;
        }
    }
}

// The IV is taken by value because an absent one is filled in below. given stays false throughout,
// which keeps the warnings about length and characters from being printed for an IV the user never
// gave.
textdes::Key keyOf(const Secret& key, Secret iv, const SecretOptions& keyOptions,
                   const SecretOptions& ivOptions)
{
    if (!iv.given) { // ECB: zero bytes in the form of the key, never read
        // Copying the key's form lets the filler pass the comparison of forms below. An IV that
        // was given is still held to that rule in ECB, so a text key with a hex IV is refused
        // there too.
        iv.hex = key.hex;
        iv.bytes = QByteArray(8, '\0');
        iv.text = QString(8, QChar(0));
    }
    if (key.hex != iv.hex)
        usageError(QStringLiteral("give the key and the IV in one form: both in hex (--key-hex, --iv-hex) or "
                                  "both as text"));
    // The lengths need no further check here, since hexBytes let through only 8, 16 or 24 bytes
    // for the key and 8 for the IV.
    if (key.hex)
        return textdes::Key::fromBytes(key.bytes, iv.bytes);
    warnAboutLength(key, keyOptions.what);
    warnAboutCharacters(key, keyOptions);
    if (iv.given) {
        warnAboutLength(iv, ivOptions.what);
        warnAboutCharacters(iv, ivOptions);
    }
    return textdes::Key::fromText(key.text, iv.text);
}

// How many bytes of key the library makes of a key as given.
int keySizeOf(const Secret& key)
{
    const int size = key.hex ? key.bytes.size() : key.text.size();
    // Rounds down to the nearest key length, with 8 as the least: 5 and 15 give 8, 20 gives 16, 30
    // gives 24. Hex keys already have one of the three lengths and come out unchanged.
    return size < 16 ? 8 : size < 24 ? 16 : 24;
}

// --- Ciphers, modes, paddings and passphrases ----------------------------------

// OpenSSL's names: the mode, and the key length a passphrase is derived for.
struct CipherName {
    const char* name;
    textdes::Mode mode;
    int keySize;
};

// Names are matched whole, because a name without a mode follows no single pattern: des and des3
// mean CBC, but des-ede and des-ede3 mean ECB. The key length is in bytes.
constexpr CipherName cipherNames[] = {
    {"des-cbc", textdes::Mode::CBC, 8},
    {"des-ecb", textdes::Mode::ECB, 8},
    {"des-ede-cbc", textdes::Mode::CBC, 16},
    {"des-ede", textdes::Mode::ECB, 16},
    {"des-ede3-cbc", textdes::Mode::CBC, 24},
    {"des-ede3", textdes::Mode::ECB, 24},
    // OpenSSL's aliases of the same
    {"des", textdes::Mode::CBC, 8},
    {"des-ede-ecb", textdes::Mode::ECB, 16},
    {"des-ede3-ecb", textdes::Mode::ECB, 24},
    {"des3", textdes::Mode::CBC, 24},
};

// The value of an option given at most once.
std::optional<QString> single(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    const QStringList values = parser.values(option);
    if (values.size() > 1)
        usageError(QStringLiteral("--%1 is given twice").arg(nameOf(option)));
    // Nothing means the option is absent. An option given with an empty value comes back as an
    // empty string, which the callers then refuse as an unknown name or a bad number.
    return values.isEmpty() ? std::nullopt : std::optional<QString>(values.front());
}

// names and values are parallel arrays: the entry at one index of the first stands for the same
// index of the second. Both lengths are deduced as one N, so lists of different lengths do not
// compile. The comparison is exact, and "CBC" for --mode gives the error: --mode takes cbc|ecb,
// not "CBC".
template <typename Value, std::size_t N>
Value oneOf(const QString& given, const QCommandLineOption& option, const char* const (&names)[N],
            const Value (&values)[N])
{
    QStringList known;
    for (std::size_t i = 0; i < N; ++i) {
        if (given == QLatin1String(names[i]))
            return values[i];
        known << QString::fromLatin1(names[i]);
    }
    usageError(QStringLiteral("--%1 takes %2, not \"%3\"")
                   .arg(nameOf(option), known.join(QStringLiteral("|")), given));
}

struct ModeOptions {
    QCommandLineOption cipher;
    QCommandLineOption mode;
    QCommandLineOption padding;
};

// The mode and padding, and the key length --cipher names.
struct Choice {
    // Starts with the library's defaults, and choiceOf overwrites only what an option names. With
    // no options at all it is passed on as it was constructed.
    textdes::Options options;
    // Empty without --cipher, which is different from any length: run then skips the comparison
    // with a given key, and uses 8 for a passphrase.
    std::optional<int> keySize;
};

Choice choiceOf(const QCommandLineParser& parser, const ModeOptions& options)
{
    Choice choice;
    std::optional<textdes::Mode> cipherMode;
    if (const std::optional<QString> name = single(parser, options.cipher)) {
        const CipherName* found = nullptr;
        for (const CipherName& cipher : cipherNames) {
            if (*name == QLatin1String(cipher.name))
                found = &cipher;
        }
        if (found == nullptr)
            usageError(QStringLiteral("unknown cipher \"%1\": textdes knows des-cbc, des-ecb, des-ede-cbc, "
                                      "des-ede, des-ede3-cbc and des-ede3")
                           .arg(*name));
        choice.keySize = found->keySize;
        cipherMode = found->mode;
        choice.options.mode = found->mode;
    }
    if (const std::optional<QString> mode = single(parser, options.mode)) {
        choice.options.mode
            = oneOf(*mode, options.mode, {"cbc", "ecb"}, {textdes::Mode::CBC, textdes::Mode::ECB});
        // Naming the mode twice is fine as long as both agree: des-cbc with --mode cbc passes,
        // des-ecb with --mode cbc is refused. By now the mode from --mode has replaced the
        // cipher's, so the cipher's own is compared from the copy in cipherMode.
        if (cipherMode && *cipherMode != choice.options.mode)
            usageError(QStringLiteral("--cipher %1 and --mode %2 disagree")
                           .arg(parser.value(options.cipher), *mode));
    }
    if (const std::optional<QString> padding = single(parser, options.padding))
        choice.options.padding = oneOf(
            *padding, options.padding, {"pkcs5", "zero", "bit", "none"},
            {textdes::Padding::PKCS5, textdes::Padding::Zero, textdes::Padding::Bit, textdes::Padding::None});
    return choice;
}

struct PassphraseOptions {
    QCommandLineOption text;
    QCommandLineOption file;
    QCommandLineOption pbkdf2;
    QCommandLineOption iterations;
    QCommandLineOption digest;
};

constexpr char passphraseVariable[] = "TEXTDES_PASS";

// The passphrase's bytes as given, like `openssl enc -pass`: an argument's
// UTF-8, a file's first line or a variable's value, byte for byte.
QByteArray passphraseOf(const QCommandLineParser& parser, const CommandLine& line,
                        const PassphraseOptions& options)
{
    // Adding the two counts catches a repeated option and a mix of both in one test. The variable
    // is not counted, since an option wins over it.
    if (parser.values(options.text).size() + parser.values(options.file).size() > 1)
        usageError(QStringLiteral("give the passphrase once: with --%1, %2 or --%3")
                       .arg(nameOf(options.file), QLatin1String(passphraseVariable), nameOf(options.text)));
    QByteArray passphrase;
    if (parser.isSet(options.text)) {
        const QString value = parser.value(options.text);
        if (!line.isUtf8(value))
            usageError(QStringLiteral("the passphrase is not UTF-8 text; give it with --%1")
                           .arg(nameOf(options.file)));
        passphrase = value.toUtf8();
    } else if (parser.isSet(options.file)) {
        const QString path = parser.value(options.file);
        if (!line.isUtf8(path))
            usageError(QStringLiteral("file names must be UTF-8"));
        // A passphrase is handed on as bytes, so unlike a text key the line is not checked as
        // UTF-8 here; only the path to the file is.
        passphrase = firstLine(path, QStringLiteral("passphrase"));
    } else {
        passphrase = environmentVariable(passphraseVariable).value_or(QByteArray());
    }
    if (passphrase.isEmpty())
        usageError(QStringLiteral("the passphrase is empty"));
    return passphrase;
}

textdes::PassphraseOptions derivationOf(const QCommandLineParser& parser, const PassphraseOptions& options,
                                        bool encrypting)
{
    textdes::PassphraseOptions derivation;
    const std::optional<QString> iterations = single(parser, options.iterations);
    if (iterations) {
        bool ok = false;
        derivation.iterations = iterations->toInt(&ok);
        // ok is false for text that is not a number and also for one too large for an int, such as
        // 99999999999. The second test turns away zero and negative numbers, which convert without
        // an error.
        if (!ok || derivation.iterations < 1)
            usageError(
                QStringLiteral("--iter takes a whole number of 1 or more, not \"%1\"").arg(*iterations));
    }
    const std::optional<QString> digest = single(parser, options.digest);
    if (digest)
        derivation.digest = oneOf(*digest, options.digest, {"sha256", "md5"},
                                  {textdes::Digest::Sha256, textdes::Digest::Md5});
    // As with openssl enc: -iter implies -pbkdf2, and -md alone is the older derivation.
    if (digest && !iterations && !parser.isSet(options.pbkdf2)) {
        // Thus --md md5 alone selects this derivation, and so does --md sha256 even though it
        // names the default digest. With --iter 5000 or --pbkdf2 beside it, the digest applies to
        // PBKDF2 instead.
        derivation.derivation = textdes::Derivation::BytesToKey;
        // Decrypting has to repeat whatever derivation the ciphertext was made with, so the user
        // has no choice to be warned about there.
        if (encrypting)
            warn(QStringLiteral("--md without --pbkdf2 derives the key with EVP_BytesToKey, one hash of the "
                                "passphrase that is quick to search: only for peers that need it"));
    }
    return derivation;
}

// --- Commands -----------------------------------------------------------------

// Set once the key is known, for the message of a bad decrypt.
bool fromPassphrase = false;

// The library's message, where the tool can say more.
QString messageOf(textdes::Status status, const QString& errorString)
{
    switch (status) {
    case textdes::Status::BadPadding:
        // With a key given directly there are no derivation options to get wrong, so the library's
        // own text is kept. The flag is set in run before any command starts.
        if (!fromPassphrase)
            return errorString;
        return QStringLiteral(
            "bad decrypt: wrong passphrase, --pbkdf2, --iter or --md other than when it was "
            "made, or damaged ciphertext");
    case textdes::Status::PassphraseFormat:
        return QStringLiteral("this is OpenSSL's passphrase format (Salted__): give the passphrase with "
                              "--pass-file, TEXTDES_PASS or --pass");
    case textdes::Status::NotUtf8:
        return QStringLiteral(
            "the plaintext is not UTF-8 text (a wrong IV or a damaged first block also gives "
            "that); decrypt-file carries any bytes");
    default:
        return errorString;
    }
}

// Works for any result type that converts to bool and has status and errorString. A failure leaves
// by exception, so code after the call can use the result without testing it, and nothing is
// written for an operation that failed.
template <typename Result>
Result checked(Result result)
{
    if (!result)
        fail(messageOf(result.status, result.errorString));
    return result;
}

struct Invocation {
    // The key and the command line are borrowed, not copied, so both must live until the command
    // returns. A command must not keep the Invocation for later.
    const textdes::Key& key;
    textdes::Options options;
    const CommandLine& line;
    // The arguments after the command's name, their count already checked against the table in
    // run.
    QStringList arguments;
};

// A file name as given; bytes that are not UTF-8 would not name the same file.
QString path(const Invocation& invocation, int index)
{
    // The index is not checked here. Index 0 is there because the file commands require at least
    // one argument; the callers look at the size before they ask for index 1.
    const QString& name = invocation.arguments[index];
    if (!invocation.line.isUtf8(name))
        usageError(QStringLiteral("file names must be UTF-8"));
    return name;
}

void encryptText(const Invocation& invocation)
{
    QByteArray plaintext;
    // Looks at the number of arguments, not at the text: an empty TEXT argument is encrypted as an
    // empty text, and standard input is read only when there is no argument.
    if (invocation.arguments.isEmpty()) {
        plaintext = readStandardInput();
        // The decoded text is dropped and the original bytes are encrypted; the call serves only
        // as a check. Input that is not UTF-8 is refused already here, because the decrypt command
        // would have no text to print for it.
        if (!utf8Text(plaintext))
            fail(QStringLiteral("standard input is not UTF-8 text; encrypt-file carries any bytes"));
    } else {
        if (!invocation.line.isUtf8(invocation.arguments.front()))
            fail(QStringLiteral("the text is not UTF-8; encrypt-file carries any bytes"));
        plaintext = invocation.arguments.front().toUtf8();
    }
    const textdes::TextResult ciphertext
        = checked(textdes::encryptBytes(invocation.key, plaintext, invocation.options));
    // Base64 is plain ASCII, so the conversion to Latin-1 loses nothing.
    writeStandardOutput(ciphertext.text.toLatin1() + '\n');
}

void decryptText(const Invocation& invocation)
{
    // With its size: Qt 5's fromUtf8 of a byte array alone stops at a zero byte.
    const QByteArray input = invocation.arguments.isEmpty() ? readStandardInput() : QByteArray();
    const QString ciphertext = invocation.arguments.isEmpty()
        ? QString::fromUtf8(input.constData(), input.size())
        : invocation.arguments.front();
    const textdes::TextResult plaintext
        = checked(textdes::decryptText(invocation.key, ciphertext, invocation.options));
    // No line break is added, unlike in encryptText, so that the output holds exactly the bytes
    // that were encrypted.
    writeStandardOutput(plaintext.text.toUtf8());
}

void encryptFile(const Invocation& invocation)
{
    const QString in = path(invocation, 0);
    // Without an OUT argument the input is also the output, and naming it here lets the deferral
    // below judge the file that is really written.
    const QString out = invocation.arguments.size() > 1 ? path(invocation, 1) : in;
    textdes::FileResult result;
    {
        // The inner block decides when a waiting interrupt acts: at its closing brace, after the
        // library has finished and before the result is checked. result is declared outside so
        // that it survives the block.
        const InterruptsDeferred deferred(in, out);
        result = invocation.arguments.size() > 1
            ? textdes::encryptFile(invocation.key, in, out, invocation.options)
            : textdes::encryptFile(invocation.key, in, invocation.options);
    }
    checked(std::move(result));
}

void decryptFile(const Invocation& invocation)
{
    const QString in = path(invocation, 0);
    if (invocation.arguments.size() == 1) {
        // The plaintext is held in memory and checked before a byte is printed, so a bad decrypt
        // leaves standard output empty. It is written as raw bytes, with no demand that it be
        // text. No file is written here, so no interrupt is deferred.
        writeStandardOutput(checked(textdes::decryptFile(invocation.key, in, invocation.options)).bytes);
        return;
    }
    const QString out = path(invocation, 1);
    textdes::FileResult result;
    {
        const InterruptsDeferred deferred(in, out);
        result = textdes::decryptFile(invocation.key, in, out, invocation.options);
    }
    checked(std::move(result));
}

// A raw string, so its line breaks and spacing appear in the help as they stand here. It repeats
// facts that the tables and functions of this tool decide, such as command names, key lengths and
// exit codes, and has to be edited along with them.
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

The key and the IV come from an option, or else from the variables
TEXTDES_KEY and TEXTDES_IV (text) or TEXTDES_KEY_HEX and TEXTDES_IV_HEX (hex).
As text, a key of 8 characters is DES, one of 16 or 24 Triple-DES with two or
three keys, and an IV has 8; shorter ones are extended with zero bytes. In hex
they are the bytes that `openssl enc -K ... -iv ...` takes: a key of 8, 16 or
24 bytes (des-cbc, des-ede-cbc, des-ede3-cbc) and an IV of 8. A file option
reads the file's first line. ECB needs no IV.

With a passphrase (--pass-file, TEXTDES_PASS or --pass) instead, the text is
OpenSSL's passphrase format, "Salted__", a salt and the ciphertext, as
`openssl enc -pbkdf2 -a -A` writes it; --cipher sets the key length.
decrypt-file also reads the binary form openssl enc writes without -a. The
key and IV are derived by PBKDF2-HMAC-SHA256 with 10000 iterations (--iter
N); --md sha256 or --md md5 without --pbkdf2 reads files made without
-pbkdf2 (OpenSSL's older EVP_BytesToKey).

An interrupt while encrypt-file or decrypt-file turns a regular file into
OUT takes effect once OUT is written whole; a second one ends the program at
once. Anywhere else it acts at once.

Exit status: 0 on success, 1 on a failure (an unreadable input, an unwritable
output, a ciphertext that is not Base64, a bad decrypt), 2 on a usage error.)";

struct Command {
    const char* name;
    // The two bounds count the arguments after the command's name, both ends included. They also
    // protect the command functions, which index into the list relying on the minimum.
    int minArguments;
    int maxArguments;
    const char* arguments;
    void (*run)(const Invocation& invocation);
};

// A command name has a second use: run takes any name that begins with "encrypt" as encrypting,
// and decides by that whether to warn about the older derivation.
constexpr Command commands[] = {
    {"encrypt", 0, 1, "[TEXT]", encryptText},
    {"decrypt", 0, 1, "[CIPHERTEXT]", decryptText},
    {"encrypt-file", 1, 2, "IN [OUT]", encryptFile},
    {"decrypt-file", 1, 2, "IN [OUT]", decryptFile},
};

// One name gives three options, so "iv" becomes --iv, --iv-file and --iv-hex. The name is separate
// from what because messages say IV where options say iv. The values returned must follow the
// order of the members of SecretOptions.
SecretOptions secretOptions(const QString& what, const QString& name, const char* variable,
                            const char* hexVariable)
{
    const QString visible = QStringLiteral(" Other users of this machine can read it in the process list; "
                                           "prefer --%1-file or %2.")
                                .arg(name, QString::fromLatin1(variable));
    return {what,
            {name, QStringLiteral("The %1 as text.").arg(what) + visible, QStringLiteral("TEXT")},
            {name + QStringLiteral("-file"),
             QStringLiteral("The %1 as text: the file's first line.").arg(what), QStringLiteral("PATH")},
            {name + QStringLiteral("-hex"), QStringLiteral("The %1's bytes in hex.").arg(what),
             QStringLiteral("HEX")},
            variable,
            hexVariable};
}

// Qt's usage line names the program by the path it was started with.
QString helpText(const QCommandLineParser& parser, const QString& startedAs)
{
    QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    // The path is replaced only where it stands right after the word Usage; if Qt words the line
    // differently, the text is left alone.
    if (text.startsWith(usage + startedAs))
        text.replace(usage.size(), startedAs.size(), programName());
    return text;
}

int run(const CommandLine& line)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    // Options are recognised after the command as well as before it. A TEXT that begins with a
    // dash would be taken for an option, so it has to follow a bare "--".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays this help."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Displays the version."));
    const SecretOptions keyOptions
        = secretOptions(QStringLiteral("key"), QStringLiteral("key"), "TEXTDES_KEY", "TEXTDES_KEY_HEX");
    const SecretOptions ivOptions
        = secretOptions(QStringLiteral("IV"), QStringLiteral("iv"), "TEXTDES_IV", "TEXTDES_IV_HEX");
    const ModeOptions modeOptions{
        {QStringLiteral("cipher"),
         QStringLiteral("OpenSSL's cipher name: des-cbc, des-ecb, des-ede-cbc, des-ede, des-ede3-cbc or "
                        "des-ede3. Sets the mode, and with a passphrase the key length."),
         QStringLiteral("NAME")},
        {QStringLiteral("mode"), QStringLiteral("The chaining mode: cbc (the default) or ecb."),
         QStringLiteral("MODE")},
        {QStringLiteral("padding"),
         QStringLiteral("The padding: pkcs5 (the default), zero, bit (0x80 then zero bytes) or none "
                        "(openssl's -nopad: whole 8-byte blocks only)."),
         QStringLiteral("PADDING")}};
    const PassphraseOptions passphraseOptions{
        {QStringLiteral("pass"),
         QStringLiteral("The passphrase. Other users of this machine can read it in the process list; "
                        "prefer --pass-file or TEXTDES_PASS."),
         QStringLiteral("TEXT")},
        {QStringLiteral("pass-file"), QStringLiteral("The passphrase: the file's first line."),
         QStringLiteral("PATH")},
        {QStringLiteral("pbkdf2"),
         QStringLiteral("Derive the key and IV by PBKDF2, as openssl enc -pbkdf2 (the default).")},
        {QStringLiteral("iter"), QStringLiteral("PBKDF2's iterations, 10000 by default."),
         QStringLiteral("N")},
        {QStringLiteral("md"),
         QStringLiteral(
             "The digest: sha256 (the default) or md5. Without --pbkdf2 or --iter, OpenSSL's older "
             "EVP_BytesToKey, for files made without -pbkdf2."),
         QStringLiteral("DIGEST")}};
    parser.addOptions({helpOption, versionOption, keyOptions.text, keyOptions.file, keyOptions.hex,
                       ivOptions.text, ivOptions.file, ivOptions.hex, modeOptions.cipher, modeOptions.mode,
                       modeOptions.padding, passphraseOptions.text, passphraseOptions.file,
                       passphraseOptions.pbkdf2, passphraseOptions.iterations, passphraseOptions.digest});
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("encrypt, decrypt, encrypt-file or decrypt-file."));
    parser.addPositionalArgument(QStringLiteral("arguments"), QStringLiteral("The command's arguments."),
                                 QStringLiteral("[arguments...]"));

    // parse only reports an error, where Qt's process() would print it and exit by itself. That
    // keeps the messages and exit codes in this tool's hands and lets main end the program.
    if (!parser.parse(line.arguments)) {
        // Qt's messages begin with a capital and end with a full stop; ours do not.
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        // The test for an empty text guards the access to its first character. "Unknown option
        // 'x'." comes out as "unknown option 'x'" and then gets the pointer to --help.
        if (!error.isEmpty())
            error[0] = error[0].toLower();
        usageError(error);
    }
    // Help and version are answered before the command is looked for, so they work without one and
    // need no key.
    if (parser.isSet(helpOption)) {
        writeStandardOutput(helpText(parser, line.arguments.value(0)).toLocal8Bit());
        return Success;
    }
    if (parser.isSet(versionOption)) {
        writeStandardOutput(
            QStringLiteral("%1 %2 (Qt %3)\n")
                .arg(programName(), QCoreApplication::applicationVersion(), QString::fromLatin1(qVersion()))
                .toLocal8Bit());
        return Success;
    }

    QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty())
        usageError(QStringLiteral("no command given"));
    const QString name = arguments.takeFirst();
    const Command* command = nullptr;
    for (const Command& candidate : commands) {
        if (name == QLatin1String(candidate.name))
            command = &candidate;
    }
    if (command == nullptr)
        usageError(QStringLiteral("unknown command \"%1\"").arg(name));
    // Done before any key, passphrase or input is read, so a wrong count costs the user nothing
    // and the command functions can rely on the bounds.
    if (arguments.size() < command->minArguments || arguments.size() > command->maxArguments)
        usageError(QStringLiteral("%1 takes %2").arg(name, QString::fromLatin1(command->arguments)));

    const Choice choice = choiceOf(parser, modeOptions);
    const auto anySet = [&](std::initializer_list<const QCommandLineOption*> options) {
        return std::any_of(options.begin(), options.end(),
                           [&](const QCommandLineOption* option) { return parser.isSet(*option); });
    };
    // The IV's options count as well, so --iv beside --pass is refused: a passphrase supplies both
    // key and IV.
    const bool keyGiven = anySet({&keyOptions.text, &keyOptions.file, &keyOptions.hex, &ivOptions.text,
                                  &ivOptions.file, &ivOptions.hex});
    const bool passphraseGiven = anySet({&passphraseOptions.text, &passphraseOptions.file});
    if (keyGiven && passphraseGiven)
        usageError(QStringLiteral("give a key and IV or a passphrase, not both"));
    // An option wins over the environment, where only one of the two may be set.
    fromPassphrase = passphraseGiven;
    // The variable counts only when no option names a key, an IV or a passphrase. With --key
    // present, TEXTDES_PASS is ignored; with TEXTDES_KEY or TEXTDES_KEY_HEX also set and no
    // option, neither is preferred and the user has to choose. The IV variables are not part of
    // this test.
    if (!keyGiven && !passphraseGiven && qEnvironmentVariableIsSet(passphraseVariable)) {
        if (qEnvironmentVariableIsSet(keyOptions.variable)
            || qEnvironmentVariableIsSet(keyOptions.hexVariable))
            usageError(QStringLiteral("%1 and %2 are both set; give a key or a passphrase")
                           .arg(QLatin1String(passphraseVariable),
                                QLatin1String(qEnvironmentVariableIsSet(keyOptions.variable)
                                                  ? keyOptions.variable
                                                  : keyOptions.hexVariable)));
        fromPassphrase = true;
    }
    const bool encrypting = name.startsWith(QLatin1String("encrypt"));

    if (fromPassphrase) {
        const textdes::PassphraseOptions derivation = derivationOf(parser, passphraseOptions, encrypting);
        // Without --cipher the length is 8 bytes, single DES. With des-ede3-cbc, for example, 24
        // bytes of key are derived.
        const textdes::Key key = textdes::Key::fromPassphrase(passphraseOf(parser, line, passphraseOptions),
                                                              choice.keySize.value_or(8), derivation);
        command->run({key, choice.options, line, arguments});
        return Success;
    }
    // Reached only when there is no passphrase. The derivation options would have no effect on a
    // key given directly, so they are refused rather than ignored.
    if (anySet({&passphraseOptions.pbkdf2, &passphraseOptions.iterations, &passphraseOptions.digest}))
        usageError(QStringLiteral("--pbkdf2, --iter and --md derive a key from a passphrase: give one with "
                                  "--pass-file, %1 or --pass")
                       .arg(QLatin1String(passphraseVariable)));
    const bool ecb = choice.options.mode == textdes::Mode::ECB;
    const Secret key = secret(parser, line, keyOptions);
    const Secret iv = secret(parser, line, ivOptions, !ecb);
    // A text key is compared by the length it will really have: one of 10 characters counts as 8
    // bytes and goes with des-cbc, while one of 16 under des-ede3-cbc is refused, 16 against 24.
    if (choice.keySize && *choice.keySize != keySizeOf(key))
        usageError(QStringLiteral("--cipher %1 takes a key of %2 bytes, and this one gives %3")
                       .arg(parser.value(modeOptions.cipher), QString::number(*choice.keySize),
                            QString::number(keySizeOf(key))));
    // Only an IV given as an option brings the warning. One from the environment may be set for
    // other calls and is passed over quietly.
    if (ecb && anySet({&ivOptions.text, &ivOptions.file, &ivOptions.hex}))
        warn(QStringLiteral("ECB uses no IV; the IV given is not read"));
    // The key made here is a temporary that the Invocation refers to; it lives until the whole
    // statement ends, and so for the full run of the command.
    command->run({keyOf(key, iv, keyOptions, ivOptions), choice.options, line, arguments});
    return Success;
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef Q_OS_WIN
    // Plaintexts are read and printed byte for byte, and messages end in a
    // bare line feed as on every system: no line-end translation.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    QCoreApplication app(argc, argv);
    // The name has to be set before run is called, because the error messages, the help and the
    // version text all take it from the application object.
    QCoreApplication::setApplicationName(QStringLiteral(TEXTDES_TOOL_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(TEXTDES_VERSION));
    try {
        return run(commandLine(argc, argv));
    } catch (const Stop& stop) {
        // By the time this runs, the stack has been unwound, so open files are closed and replaced
        // signal handlers are back. Every error raised with fail or usageError ends here, with one
        // line on standard error and its own exit code.
        printError(stop.message);
        return stop.status;
    }
}
