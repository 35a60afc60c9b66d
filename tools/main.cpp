// SPDX-License-Identifier: MIT
//
// textdes: DES and Triple-DES with Base64 from a shell, CBC with PKCS#5
// padding unless asked otherwise, on the library's reporting API. Each
// command reads its input once and writes its output once: the plaintext
// goes to OUT or to standard output and nowhere else.
#include "cipher_choice.h"
#include "command_line.h"
#include "commands.h"
#include "each_line.h"
#include "failure.h"
#include "identify.h"
#include "secrets.h"
#include "standard_streams.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <exception>
#include <new>
#include <optional>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace tool {
namespace {

// Turns the value of --encoding into the enum the commands take. The comparison is exact, so
// "UTF-8" in capitals is refused like any unknown name.
InputEncoding inputEncodingOf(const QString& name)
{
    // The option has no default value, so parser.value() gives an empty string where it was not
    // given; that, and an explicit empty value, mean UTF-8.
    if (name.isEmpty() || name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
        return InputEncoding::Utf8;
    if (name == QLatin1String("console"))
        return InputEncoding::Console;
    if (name == QLatin1String("ansi"))
        return InputEncoding::Ansi;
    // Must not return: the function has no value to give after this call.
    usageError(QStringLiteral("unknown encoding \"%1\": utf-8, console or ansi").arg(oneLine(name)));
}

// --threads N, decryption's: 0 where not given, the machine's choice.
int threadsOf(const QCommandLineParser& parser, const QCommandLineOption& option, bool encrypting)
{
    const std::optional<QString> given = single(parser, option);
    // 0 stands for "not given" without ambiguity, since a typed 0 is refused below.
    if (!given)
        return 0;
    // Comes before the number is read, so "encrypt --threads abc" is told that the option does not
    // belong there, not that abc is no number.
    if (encrypting)
        usageError(
            QStringLiteral("--threads is decrypt's and decrypt-file's: encryption runs on one thread"));
    bool ok = false;
    const int threads = given->toInt(&ok);
    // toInt() clears ok for text such as "2x" and for a number too large for an int; 0 and 65
    // parse, but fall outside the range.
    if (!ok || threads < 1 || threads > 64)
        usageError(
            QStringLiteral("--threads takes a whole number from 1 to 64, not \"%1\"").arg(oneLine(*given)));
    return threads;
}

// Every option, in the order --help lists them.
struct ToolOptions {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Displays this help.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("V"), QStringLiteral("version")},
                               QStringLiteral("Displays the version.")};
    KeyOptions keys = keyOptions();
    IdentifyOptions identify;
    EachLineOptions lines;
    ModeOptions modes = modeOptions();
    QCommandLineOption noProgress{
        QStringLiteral("no-progress"),
        QStringLiteral("Shows no progress on standard error (shown only on a terminal, for long work).")};
    QCommandLineOption replaceLinks{
        QStringLiteral("replace-links"),
        QStringLiteral("Replaces an OUT (or a file encrypted in place) that has other names, hard links, "
                       "which keep the old contents.")};
    QCommandLineOption printKey{
        QStringLiteral("print-key"),
        QStringLiteral(
            "Prints the salt, the key and the IV a passphrase gives, in hex as openssl enc -P prints "
            "them, and exits.")};
    QCommandLineOption encoding{
        QStringLiteral("encoding"),
        QStringLiteral("The encoding of text on standard input: utf-8 (the default), console (the console's "
                       "code page, as cmd pipes it) or ansi (Windows' ANSI code page); on other systems "
                       "console and ansi are the locale's encoding."),
        QStringLiteral("NAME")};
    QCommandLineOption threads{
        QStringLiteral("threads"),
        QStringLiteral(
            "decrypt and decrypt-file: deciphers on N threads, 1 for one alone (default: as many as "
            "the machine has cores, up to 8)."),
        QStringLiteral("N")};

    // run() registers this list with the parser and hands the same list to parse(). An option
    // added as a member but left out here stays unknown to the parser: typing it is an error, and
    // isSet() on it is false.
    QList<QCommandLineOption> all() const
    {
        QList<QCommandLineOption> options{help,         version,          keys.key.text, keys.key.file,
                                          keys.key.hex, keys.key.hexFile, keys.iv.text,  keys.iv.file,
                                          keys.iv.hex,  keys.iv.hexFile};
        options += modes.all();
        options += {noProgress, replaceLinks, encoding, threads, lines.eachLine, lines.out};
        options += {identify.in, identify.all, identify.json, identify.noPbkdf2, identify.budget};
        options += {keys.passphrase.text,       keys.passphrase.file,
                    keys.passphrase.descriptor, keys.passphrase.standardInput,
                    keys.passphrase.pbkdf2,     keys.passphrase.iterations,
                    keys.passphrase.digest,     keys.passphrase.salt,
                    keys.passphrase.noSalt,     printKey};
        return options;
    }
};

// openssl enc -P: the salt (where there is one), the key and the IV (where
// the mode reads one) in upper-case hex, as the encryption would use them.
void printKey(const QCommandLineParser& parser, const CommandLine& line, const KeyOptions& keys,
              const Choice& choice)
{
    // The final true takes the place of run()'s encrypting flag, so the key is asked for as an
    // encryption would ask for it.
    const GivenKey given = givenKey(parser, line, keys, choice, true);
    if (!given.fromPassphrase)
        usageError(QStringLiteral("--print-key prints what a passphrase gives: give one with --pass-file, "
                                  "--pass-fd, --pass-stdin, TEXTDES_PASS or --pass"));
    // The key size falls back to 8 where the choice names none, the length in bytes of a single
    // DES key.
    const textdes::DerivedKey derived
        = textdes::deriveKey(given.passphrase, choice.keySize.value_or(8), given.derivation);
    if (!derived)
        fail(derived.errorString);
    QByteArray text;
    // An empty salt leaves its line out altogether, rather than printing "salt=" with nothing
    // after it.
    if (!derived.salt.isEmpty())
        text += "salt=" + derived.salt.toHex().toUpper() + '\n';
    text += "key=" + derived.key.toHex().toUpper() + '\n';
    // The space before the equals sign is part of openssl's format and lines the value up with the
    // one after "key=". ECB uses no IV, so it gets no line.
    if (choice.options.mode != textdes::Mode::ECB)
        text += "iv =" + derived.iv.toHex().toUpper() + '\n';
    writeStandardOutput(text);
}

// Parses the command line, answers the requests that need no command, then checks the options,
// obtains the key and runs the command. The result is the exit status; failures arrive in main()
// as exceptions instead.
int run(const CommandLine& line)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    // Lets options follow the command and its arguments, as in "encrypt TEXT --no-progress". An
    // argument that itself begins with a dash has to come after "--".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // "-hello" is one unknown option, as openssl's single-dash options are, not -h -e -l -l -o.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const ToolOptions options;
    const QList<QCommandLineOption> all = options.all();
    parser.addOptions(all);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("encrypt, decrypt, encrypt-file, decrypt-file or identify."));
    parser.addPositionalArgument(QStringLiteral("arguments"), QStringLiteral("The command's arguments."),
                                 QStringLiteral("[arguments...]"));
    parse(parser, line, all);

    // Help and version are answered ahead of the checks on the command and its options, so they
    // work with no command at all.
    if (parser.isSet(options.help)) {
        writeStandardOutput(helpText(parser, line.arguments.value(0)).toUtf8());
        return Success;
    }
    if (parser.isSet(options.version)) {
        writeStandardOutput(
            QStringLiteral("%1 %2 (Qt %3)\n")
                .arg(programName(), QCoreApplication::applicationVersion(), QString::fromLatin1(qVersion()))
                .toUtf8());
        return Success;
    }

    // Answered before the positional arguments are looked at, so --print-key needs no command.
    if (parser.isSet(options.printKey)) {
        printKey(parser, line, options.keys, choiceOf(parser, options.modes));
        return Success;
    }

    QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty())
        usageError(QStringLiteral("no command given"));
    // Takes the command's name off the front, so that what remains, and its count, are the
    // command's own arguments.
    const QString name = arguments.takeFirst();
    // identify leaves here with a status of its own, before the cipher choice, encoding, threads
    // and key are worked out for the other commands.
    if (name == QLatin1String("identify"))
        return identifyCommand(parser, line, options.keys, options.identify, arguments);
    // The parser knows one set of options for all commands, so those of identify are refused by
    // hand here. Its input option is not in the list, because eachLineOf() below is given it too.
    for (const QCommandLineOption* option : {&options.identify.all, &options.identify.json,
                                             &options.identify.noPbkdf2, &options.identify.budget})
        if (parser.isSet(*option))
            usageError(QStringLiteral("--%1 is identify's").arg(nameOf(*option)));
    const Command& command = commandFor(name, arguments.size());
    const EachLine lines = eachLineOf(parser, line, options.lines, options.identify.in, name, arguments);
    const Choice choice = choiceOf(parser, options.modes);
    // True for both encrypt and encrypt-file; commandFor() has already dealt with the name.
    const bool encrypting = name.startsWith(QLatin1String("encrypt"));
    const InputEncoding inputEncoding = inputEncodingOf(parser.value(options.encoding));
    const int threads = threadsOf(parser, options.threads, encrypting);
    // Comes after the other options are checked, so a mistake such as "--threads 0" ends the run
    // before a key or passphrase is obtained.
    const GivenKey given = givenKey(parser, line, options.keys, choice, encrypting);
    // The fields are filled by position. The two flags side by side, progress and replaced links,
    // would swap without a compile error if their order changed.
    command.run({given.key, given.fromPassphrase, given.badDecryptNote, choice.options, line, arguments,
                 !parser.isSet(options.noProgress), parser.isSet(options.replaceLinks), inputEncoding, lines,
                 threads});
    return Success;
}

} // namespace
} // namespace tool

int main(int argc, char* argv[])
{
    tool::guardStandardStreams();
#ifdef Q_OS_WIN
    // Plaintexts are read and printed byte for byte, and messages end in a
    // bare line feed as on every system: no line-end translation.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    // Qt takes argc by reference and may remove arguments it handles itself, so commandLine()
    // below gets both as Qt left them.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(TEXTDES_TOOL_NAME));
    // Set before run(), which reads it back for --version.
    QCoreApplication::setApplicationVersion(QStringLiteral(TEXTDES_VERSION));
    try {
        // Catching everything around this call also makes sure the stack unwinds, so destructors
        // run on a failure; with an uncaught exception that is not guaranteed.
        return tool::run(tool::commandLine(argc, argv));
    } catch (const tool::Stop& stop) {
        // A Stop brings its own message and exit status; the handlers after it fall through to the
        // general Failure at the end.
        tool::printError(stop.message);
        return stop.status;
    } catch (const std::bad_alloc&) {
        // Handled ahead of std::exception, its base class, which would otherwise catch it first
        // and print the library's what() text.
        tool::printError(QStringLiteral("out of memory"));
    } catch (const std::exception& exception) {
        tool::printError(QString::fromLocal8Bit(exception.what()));
    } catch (...) {
        tool::printError(QStringLiteral("stopped by an unexpected error"));
    }
    return tool::Failure;
}
