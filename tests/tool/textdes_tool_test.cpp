// SPDX-License-Identifier: MIT
//
// The textdes tool run as a process: a table of invocations with their exact
// output, messages, exit status and the files they leave; then what a table
// cannot show (bytes that are not UTF-8, FIFOs, devices, signals, the system
// calls of one run) and round trips with the openssl command. The
// ciphertexts in the table are openssl's.
#include "support/folder_fixture.h"
#include "support/table_test.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// TEXTDES_TOOL has to be a string literal that the build defines, since QStringLiteral makes its
// data at compile time. It is the path of the program that the tests start.
const QString tool = QStringLiteral(TEXTDES_TOOL);
// The name the tool puts before its messages. The helpers below build the expected messages from
// it, and onTerminal passes it as argv[0].
const std::string name = TEXTDES_TOOL_NAME;
// The key and IV that most invocations run with: eight characters each, so a single DES key and
// one block of IV. Under them "Hello" is 8SoGNgjKSVI=, which is why that ciphertext comes back in
// so many rows.
const std::vector<std::string> keyAndIv = {"TEXTDES_KEY=8bytekey", "TEXTDES_IV=initvect"};
// The same bytes as the text key, two digits for each character: "8" is 38, "b" is 62. Rows that
// give this and ivHex therefore expect the very ciphertexts of the text key and IV, and openssl
// takes both strings for its -K and -iv.
const std::string keyHex = "38627974656b6579"; // "8bytekey"
const std::string ivHex = "696e697476656374";  // "initvect"

// One line on standard error, and the same for a usage error.
std::string said(const std::string& message)
{
    // Standard error is compared whole, so the line break belongs to the expected text, and a
    // second line or a missing break fails the test.
    return name + ": " + message + "\n";
}

// In the table a message made here goes with exit status 2, one made by said alone with 1, and a
// warning with 0, as the work is still done.
std::string usage(const std::string& message)
{
    return name + ": " + message + " (see " + name + " --help)\n";
}

std::string warning(const std::string& message)
{
    return said("warning: " + message);
}

// Both streams are kept as bytes, because decrypt-file may print bytes that are no text. A test
// that expects text converts them where it compares.
struct Result {
    QByteArray out;
    QByteArray err;
    int status = -1; // -1 when ended by a signal
};

// Starts from the system's environment so that the tool still finds its libraries, then takes out
// the tool's own variables. A key exported in the shell that runs the tests would otherwise turn
// "no key" rows into successes and others into conflicts.
QProcessEnvironment environmentWith(const std::vector<std::string>& variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* ours :
         {"TEXTDES_KEY", "TEXTDES_IV", "TEXTDES_KEY_HEX", "TEXTDES_IV_HEX", "TEXTDES_PASS"})
        environment.remove(QString::fromLatin1(ours));
    // Arguments are then read as UTF-8 whatever the runner's locale is, and the system's error
    // texts are not translated. The rows compare texts such as "No such file or directory" letter
    // by letter.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (const std::string& variable : variables) {
        const QString text = QString::fromStdString(variable);
        // Splits at the first "=". For "TEXTDES_KEY=8bytekey" it is at 11, so the name is the
        // first 11 characters and the value starts at 12. "TEXTDES_KEY=" gives an empty value,
        // which sets the variable rather than removing it; the row EmptyKeyVariable needs that
        // difference.
        const int equals = text.indexOf(QLatin1Char('='));
        environment.insert(text.left(equals), text.mid(equals + 1));
    }
    return environment;
}

// Waits for the end and then collects both streams, which QProcess buffers meanwhile, so a long
// output does not block the tool. Where the tool reads standard input, the caller closes the write
// channel first; otherwise the tool waits for more input until the 60 seconds are over.
Result finished(QProcess& process)
{
    // waitForFinished says false for a process that has finished already,
    // which under Wine a write to it can see first.
    EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(60000))
        << "the tool did not finish";
    // After a signal, exitCode holds the signal's number on Unix. Passed on as it is, SIGHUP,
    // which is 1, would look like a plain failure with exit status 1, so it becomes -1 here. The
    // signal tests read the number from the process itself.
    return {process.readAllStandardOutput(), process.readAllStandardError(),
            process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

// Runs a program with only the given variables of ours set, in a UTF-8 locale.
Result run(const QString& program, const QStringList& arguments, const std::vector<std::string>& variables,
           const QByteArray& input = {}, const QString& outputFile = {})
{
    // A process of its own for each run, so no output or state is carried from one invocation to
    // the next.
    QProcess process;
    process.setProcessEnvironment(environmentWith(variables));
    // With a file given, nothing arrives on the pipe and the result's out stays empty. The tool
    // itself then holds the file as its standard output, so an error in writing it is the tool's
    // to notice.
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    // The process has to be started before the write, as a QProcess takes no data while it is
    // closed. What is written is buffered until the program runs.
    process.start(program, arguments);
    process.write(input);
    // Closes the pipe once the buffered input is through, which gives the tool its end of file.
    // Without this an invocation that reads standard input to its end would not finish, even with
    // empty input.
    process.closeWriteChannel();
    return finished(process);
}

// With {} for the variables the tool runs with none of its own set, so that its key has to come
// from the arguments.
Result runTool(const QStringList& arguments, const std::vector<std::string>& variables,
               const QByteArray& input = {}, const QString& outputFile = {})
{
    return run(tool, arguments, variables, input, outputFile);
}

// The folder every invocation starts from: file name -> contents; a name
// ending in "/" is an empty folder.
const std::map<std::string, std::string> fixture = {
    {"hello.txt", "Hello"},
    {"hello.enc", "8SoGNgjKSVI=\n"},
    {"latin1.enc", "uswO4FYhKTI="}, // "Grüße" in Latin-1
    {"junk.enc", "8SoG*gjKSVI="},
    {"salted.enc", "U2DjnEMrM041kj0GVNBCJrvELJYd2R8F"}, // openssl enc -pass pass:secret -pbkdf2
    {"wrapped.enc",
     "OkuPwS/bYt+OtRyAWBzpgc7IHuC1PzNOrNZCBZoEokmIkRMme7w1DC8WlRr4LGem\n"
     "jJlTjLHWDaxekqoZV/sjvh1A4R7aobBImsEEzFbM7JyYK9oDKwYae0LnjANKLM9o\n"}, // openssl enc -a
    {"empty.txt", ""},
    {"key.txt", "8bytekey\r\nnot the key"},
    {"bare-key.txt", "8bytekey"},
    {"bom-key.txt",
     "\xef\xbb\xbf"
     "8bytekey\n"},
    {"iv.txt", "initvect\n"},
    {"pass.txt", "secret\n"},
    {"out.txt", "old contents"},
    {"folder/", ""},
};

// The plaintext of wrapped.enc. It is 91 bytes, which padding brings to 96, and 96 bytes are 128
// characters of Base64: the two lines of 64 in the fixture.
const std::string wrappedText
    = "Hello, wrapped Base64 from openssl enc -a, over more than one line of sixty-four characters";

// A row of the table: an invocation of the tool and what it gives, each
// field set by name (row("Name").with({...}).prints("...")), the rest as
// for success with nothing written.
struct Invocation {
    // Shown by PrintTo when a row fails, and meant to tell the row's point. Rows need different
    // names, as googletest refuses two parameters of one suite with the same name.
    std::string name;
    // Every "@" in an argument is replaced, so a row cannot pass the character itself. Only the
    // arguments and err are treated this way; the environment, the input and the contents are used
    // as written.
    std::vector<std::string> arguments; // "@" stands for the folder
    // Calling env replaces this list and does not add to it. A row about hex variables thus has no
    // text key left beside them, and env({}) leaves the tool with no variable of its own.
    std::vector<std::string> environment = keyAndIv;
    std::string input = "";
    std::string out = "";
    std::string err = ""; // "@" stands for the folder
    int status = 0;
    // While this is empty, the folder must be exactly the fixture after the run. A row that
    // changes more than one file cannot be written with these fields.
    std::string file = "";     // the one file the invocation writes, if any,
    std::string contents = ""; // and what it then holds

    // This and the setters below are const and return a changed copy, so they can be chained on
    // the temporary that row returns, in any order.
    Invocation with(std::vector<std::string> value) const
    {
        return set(&Invocation::arguments, std::move(value));
    }
    Invocation env(std::vector<std::string> value) const
    {
        return set(&Invocation::environment, std::move(value));
    }
    Invocation feeds(std::string value) const { return set(&Invocation::input, std::move(value)); }
    Invocation prints(std::string value) const { return set(&Invocation::out, std::move(value)); }
    Invocation says(std::string value) const { return set(&Invocation::err, std::move(value)); }
    Invocation exits(int value) const { return set(&Invocation::status, value); }
    // Sets the name and the contents together, so a row cannot give contents for a file it does
    // not name.
    Invocation writes(std::string name, std::string value) const
    {
        return set(&Invocation::file, std::move(name)).set(&Invocation::contents, std::move(value));
    }

private:
    // Field is deduced from the member pointer and from the value, and both must give the same
    // type. That is why the setters take std::string and int by value: a bare string literal
    // handed to set would be deduced as a pointer and not compile.
    template <typename Field>
    Invocation set(Field Invocation::*field, Field value) const
    {
        // The row it is called on stays as it was; only the copy gets the new value.
        Invocation copy = *this;
        copy.*field = std::move(value);
        return copy;
    }
};

// The start of each row: the name alone, with the defaults of the struct for the rest. A row such
// as DecryptsOpensslsEmptyText, which adds only its arguments, thus expects no output, no message
// and status 0.
Invocation row(std::string name)
{
    Invocation invocation;
    invocation.name = std::move(name);
    return invocation;
}

// Googletest finds this by the type of its argument and prints the row's name in a failure.
// Without it, it would dump the bytes of the struct.
void PrintTo(const Invocation& invocation, std::ostream* out)
{
    *out << invocation.name;
}

// Padding that does not check is what gives this message. Under "--padding none" and "--padding
// zero" the wrongly padded text is therefore printed and no error is expected: the row for "Hello"
// ends in three bytes of value 3, the PKCS#5 padding left in place.
const std::string badDecrypt = said("bad decrypt: wrong key or IV, or damaged ciphertext");
// In CBC a wrong IV changes the first block alone, and damage in the first ciphertext block
// garbles that block and flips the same bits in the next. In a longer text the padding at the end
// still checks then, so the text check is what catches it.
const std::string notUtf8Plaintext
    = said("the plaintext is not UTF-8 text (a wrong IV or a damaged first block "
           "also gives that); decrypt-file carries any bytes");
// The fixture salted.enc is 32 characters of Base64, so 24 bytes: the eight of "Salted__", eight
// of salt and one block of ciphertext. The header is enough to recognise the format, so a key and
// IV in the environment do not lead to a misleading bad decrypt.
const std::string saltedFormat = said("this is OpenSSL's passphrase format (Salted__): give the passphrase "
                                      "with --pass-file, TEXTDES_PASS or --pass");
// Positions in these messages count from 1: in "8So*NgjKSVI=" the "*" is character 4. One "="
// leaves two spare bits in the character before it, which must be zero: "I" is 001000 and passes,
// while "J" is 001001 and is refused as character 11 in "8SoGNgjKSVJ=".
const std::string notBase64 = "the ciphertext is not Base64: ";
// Built from the two constants further up, which are initialised first because they are defined
// first in this file.
const std::vector<std::string> hexKeyAndIv = {"TEXTDES_KEY_HEX=" + keyHex, "TEXTDES_IV_HEX=" + ivHex};

// "Hello" is padded with three bytes of value 3 to one block, f12a063608ca4952 in hex and 12
// characters in Base64. The command encrypt ends its line with a break, while encrypt-file writes
// none, not even to standard output, and decrypt adds nothing to the plaintext. The rows use the
// constants defined above them; a constant moved below the table would be used before it is
// initialised.
const std::vector<Invocation> invocations = {
    // Text.
    row("EncryptsAnArgument").with({"encrypt", "Hello"}).prints("8SoGNgjKSVI=\n"),
    row("EncryptsStandardInput").with({"encrypt"}).feeds("Grüße").prints("WqZ/k/18vIs=\n"),
    row("EncryptsAFinalLineBreakToo").with({"encrypt"}).feeds("Hello\n").prints("Q6SXtvS3mHw=\n"),
    row("EncryptsAByteOrderMark").with({"encrypt"}).feeds("\xef\xbb\xbfhi").prints("1YNfo0fkqZo=\n"),
    row("EncryptsTheEmptyTextAsOpensslDoes").with({"encrypt", ""}).prints("8A28BqM1fAc=\n"),
    row("DecryptsOpensslsEmptyText").with({"decrypt", "8A28BqM1fAc="}),
    row("DecryptsAnArgument").with({"decrypt", "8SoGNgjKSVI="}).prints("Hello"),
    row("DecryptsStandardInputIgnoringWhiteSpaceAround")
        .with({"decrypt"})
        .feeds(" \t8SoGNgjKSVI=\r\n")
        .prints("Hello"),
    row("DecryptsLineBreaksInside").with({"decrypt"}).feeds("8SoG\r\nNgjK\nSVI=\n").prints("Hello"),
    row("DecryptsAByteOrderMarkExactly").with({"decrypt", "1YNfo0fkqZo="}).prints("\xef\xbb\xbfhi"),

    // Keys and IVs.
    row("ThreeKeyTripleDes")
        .with({"--key", "0123456789abcdefghijklmn", "encrypt", "Hello"})
        .prints("GZZmiFcBO5M=\n"),
    row("TwoKeyTripleDes").with({"--key", "0123456789abcdef", "encrypt", "Hello"}).prints("YyaW+Ragnck=\n"),
    row("KeyOf12CharactersCountsItsFirst8")
        .with({"--key", "8bytekeyabcd", "encrypt", "Hello"})
        .prints("8SoGNgjKSVI=\n")
        .says(
            warning("the key has 12 characters; only the first 8 count (DES takes 8, two-key Triple-DES 16, "
                    "three-key 24)")),
    row("KeyOf20CharactersCountsItsFirst16")
        .with({"--key", "0123456789abcdefghij", "encrypt", "Hello"})
        .prints("YyaW+Ragnck=\n")
        .says(warning("the key has 20 characters; only the first 16 count (two-key Triple-DES takes 16, "
                      "three-key 24)")),
    row("KeyOf27CharactersCountsItsFirst24")
        .with({"--key", "0123456789abcdefghijklmnopq", "encrypt", "Hello"})
        .prints("GZZmiFcBO5M=\n")
        .says(warning("the key has 27 characters; only the first 24 count (three-key Triple-DES takes 24)")),
    row("IvOf10CharactersCountsItsFirst8")
        .with({"--iv", "initvector", "encrypt", "Hello"})
        .prints("8SoGNgjKSVI=\n")
        .says(warning("the IV has 10 characters; only the first 8 count (an IV is one 8-byte block)")),
    row("ShortKeyIsExtendedWithAWarning")
        .with({"--key", "short", "encrypt", "x"})
        .prints("fopeJaBQG/0=\n")
        .says(warning("the key has fewer than 8 characters and is extended with zero bytes")),
    row("KeyOutsideAsciiWarns")
        .with({"--key", "clé-1234", "encrypt", "Hello"})
        .prints("9IzU9RQaLD4=\n")
        .says(warning(
            "the key has characters outside ASCII, whose bytes depend on the system's encoding; --key-hex "
            "gives its bytes exactly")),
    row("OptionsOverTheEnvironment")
        .with({"--key", "8bytekey", "--iv", "initvect", "encrypt", "Hello"})
        .env({"TEXTDES_KEY=wrongkey", "TEXTDES_IV=wrongvec"})
        .prints("8SoGNgjKSVI=\n"),
    row("KeyAndIvFilesGiveTheirFirstLine")
        .with({"--key-file", "@/key.txt", "--iv-file", "@/iv.txt", "decrypt", "8SoGNgjKSVI="})
        .env({})
        .prints("Hello"),
    row("KeyFileWithoutALineBreak")
        .with({"--key-file", "@/bare-key.txt", "encrypt", "Hello"})
        .env({"TEXTDES_IV=initvect"})
        .prints("8SoGNgjKSVI=\n"),
    row("KeyFileWithAByteOrderMark")
        .with({"--key-file", "@/bom-key.txt", "encrypt", "Hello"})
        .env({"TEXTDES_IV=initvect"})
        .prints("8SoGNgjKSVI=\n"),
    row("HexKeyAndIv")
        .with({"--key-hex", keyHex, "--iv-hex", ivHex, "encrypt", "Hello"})
        .env({})
        .prints("8SoGNgjKSVI=\n"),
    row("HexFromTheEnvironment").with({"decrypt", "8SoGNgjKSVI="}).env(hexKeyAndIv).prints("Hello"),
    row("ThreeKeyHexIsTheTextKeysBytes")
        .with({"--key-hex", "303132333435363738396162636465666768696A6B6C6D6E", "encrypt", "Hello"})
        .env({"TEXTDES_IV_HEX=" + ivHex})
        .prints("GZZmiFcBO5M=\n"),

    // Files.
    row("EncryptsAFileIntoAnother")
        .with({"encrypt-file", "@/hello.txt", "@/out.txt"})
        .writes("out.txt", "8SoGNgjKSVI="),
    row("EncryptsAFileInPlace").with({"encrypt-file", "@/hello.txt"}).writes("hello.txt", "8SoGNgjKSVI="),
    row("EncryptsAnEmptyFileAsOpensslDoes")
        .with({"encrypt-file", "@/empty.txt", "@/out.txt"})
        .writes("out.txt", "8A28BqM1fAc="),
    row("EncryptsStandardInputIntoAFile")
        .with({"encrypt-file", "/dev/stdin", "@/out.txt"})
        .feeds("Hello")
        .writes("out.txt", "8SoGNgjKSVI="),
    row("EncryptsToStandardOutputInAPipe")
        .with({"encrypt-file", "@/hello.txt", "/dev/stdout"})
        .prints("8SoGNgjKSVI="),
    row("DecryptsAFileIntoANewOne")
        .with({"decrypt-file", "@/hello.enc", "@/new.txt"})
        .writes("new.txt", "Hello"),
    row("DecryptsAnyBytesIntoAFile")
        .with({"decrypt-file", "@/latin1.enc", "@/out.txt"})
        .writes("out.txt",
                "Gr\xfc\xdf"
                "e"),
    row("DecryptsAnyBytesToStandardOutput")
        .with({"decrypt-file", "@/latin1.enc"})
        .prints("Gr\xfc\xdf"
                "e"),
    row("DecryptsStandardInput").with({"decrypt-file", "/dev/stdin"}).feeds("8SoGNgjKSVI=").prints("Hello"),
    row("NoStreamInPlace")
        .with({"encrypt-file", "/dev/stdin"})
        .feeds("Hello")
        .says(said("cannot write /dev/stdin in place: it is no regular file"))
        .exits(1),
    row("DecryptsOpensslsWrappedBase64").with({"decrypt-file", "@/wrapped.enc"}).prints(wrappedText),

    // Usage errors.
    row("UnknownCommand").with({"frob"}).says(usage("unknown command \"frob\"")).exits(2),
    row("UnknownOption").with({"--bogus", "encrypt"}).says(usage("unknown option '--bogus'")).exits(2),
    row("UnknownShortOption").with({"-X"}).says(usage("unknown option '-X'")).exits(2),
    row("NoHelpAll").with({"--help-all"}).says(usage("unknown option '--help-all'")).exits(2),
    row("NoCommand").with({}).says(usage("no command given")).exits(2),
    row("TooManyArguments").with({"encrypt", "a", "b"}).says(usage("encrypt takes [TEXT]")).exits(2),
    row("NoInputFile").with({"decrypt-file"}).says(usage("decrypt-file takes IN [OUT]")).exits(2),
    row("NoKey")
        .with({"encrypt", "x"})
        .env({"TEXTDES_IV=initvect"})
        .says(usage("no key: give --key-file PATH, TEXTDES_KEY, --key-hex HEX or --key TEXT"))
        .exits(2),
    row("NoIv")
        .with({"encrypt", "x"})
        .env({"TEXTDES_KEY=8bytekey"})
        .says(usage("no IV: give --iv-file PATH, TEXTDES_IV, --iv-hex HEX or --iv TEXT"))
        .exits(2),
    row("KeyGivenTwoWays")
        .with({"--key", "8bytekey", "--key-file", "@/key.txt", "encrypt", "x"})
        .says(usage("give the key once: with --key, --key-file or --key-hex"))
        .exits(2),
    row("OptionGivenTwice")
        .with({"--key", "8bytekey", "--key", "wrongkey", "encrypt", "x"})
        .says(usage("--key is given twice"))
        .exits(2),
    row("VariablesGivenTwoWays")
        .with({"encrypt", "x"})
        .env({"TEXTDES_KEY=8bytekey", "TEXTDES_KEY_HEX=" + keyHex, "TEXTDES_IV=initvect"})
        .says(usage("TEXTDES_KEY and TEXTDES_KEY_HEX are both set; give the key once"))
        .exits(2),
    row("EmptyKey").with({"--key", "", "encrypt", "x"}).says(usage("the key is empty")).exits(2),
    row("EmptyKeyVariable")
        .with({"encrypt", "x"})
        .env({"TEXTDES_KEY=", "TEXTDES_IV=initvect"})
        .says(usage("the key is empty"))
        .exits(2),
    row("EmptyKeyFile")
        .with({"--key-file", "@/empty.txt", "encrypt", "x"})
        .says(usage("the key is empty"))
        .exits(2),
    row("EmptyIv").with({"--iv", "", "encrypt", "x"}).says(usage("the IV is empty")).exits(2),
    row("HexKeyOfAWrongLength")
        .with({"--key-hex", "38627974", "--iv-hex", ivHex, "encrypt", "x"})
        .env({})
        .says(usage("--key-hex takes 8, 16 or 24 bytes (16, 32 or 48 hex digits), not 8 digits"))
        .exits(2),
    row("HexIvOfAWrongLength")
        .with({"--key-hex", keyHex, "encrypt", "x"})
        .env({"TEXTDES_IV_HEX=696e"})
        .says(usage("TEXTDES_IV_HEX takes 8 bytes (16 hex digits), not 4 digits"))
        .exits(2),
    row("HexKeyNotHex")
        .with({"--key-hex", "38627974656b657g", "encrypt", "x"})
        .env(hexKeyAndIv)
        .says(usage("--key-hex takes hex digits only, 0-9 and a-f"))
        .exits(2),
    row("KeyAndIvInTwoForms")
        .with({"--key-hex", keyHex, "encrypt", "x"})
        .says(usage("give the key and the IV in one form: both in hex (--key-hex, --iv-hex) or both as text"))
        .exits(2),

    // Failures: input.
    row("StandardInputNotUtf8")
        .with({"encrypt"})
        .feeds("\xff")
        .says(said("standard input is not UTF-8 text; encrypt-file carries any bytes"))
        .exits(1),
    row("UnreadableKeyFile")
        .with({"--key-file", "@/missing", "encrypt", "x"})
        .says(said("cannot read the key file @/missing: No such file or directory"))
        .exits(1),
    row("UnreadableInputFile")
        .with({"encrypt-file", "@/missing", "@/out.txt"})
        .says(said("cannot read @/missing: No such file or directory"))
        .exits(1),
    row("InputIsAFolder")
        .with({"encrypt-file", "@/folder", "@/out.txt"})
        .says(said("cannot read @/folder: it is a folder"))
        .exits(1),
    row("UnreadableCiphertextFile")
        .with({"decrypt-file", "@/missing"})
        .says(said("cannot read @/missing: No such file or directory"))
        .exits(1),

    // Failures: ciphertexts that cannot be DES in Base64.
    row("EndsInsideAGroup")
        .with({"decrypt", "8SoGNgjKSVI"})
        .says(said(notBase64 + "it ends inside a group of four characters"))
        .exits(1),
    row("OutsideTheAlphabet")
        .with({"decrypt", "8So*NgjKSVI="})
        .says(said(notBase64 + "character 4 (\"*\") is outside the Base64 alphabet"))
        .exits(1),
    row("SpaceInside")
        .with({"decrypt", "8SoG NgjKSV="})
        .says(said(notBase64 + "character 5 (\" \") is outside the Base64 alphabet"))
        .exits(1),
    row("BitsPastTheEnd")
        .with({"decrypt", "8SoGNgjKSVJ="})
        .says(said(notBase64 + "character 11, the last before \"=\", has bits set past the data"))
        .exits(1),
    row("NoWholeBlocks")
        .with({"decrypt", "8SoG"})
        .says(said("the ciphertext is no whole number of 8-byte blocks: it is 3 bytes long"))
        .exits(1),
    row("CiphertextFileNotBase64")
        .with({"decrypt-file", "@/junk.enc", "@/out.txt"})
        .says(said(notBase64 + "character 5 (\"*\") is outside the Base64 alphabet"))
        .exits(1),
    row("ZeroByteInside")
        .with({"decrypt"})
        .feeds(std::string("8SoGNgjKSVI=\0x", 14))
        .says(said(notBase64 + "\"=\" at character 12 does not close the text"))
        .exits(1),
    row("OpensslsPassphraseFormat").with({"decrypt-file", "@/salted.enc"}).says(saltedFormat).exits(1),

    // Failures: bad decrypt.
    row("WrongKey").with({"--key", "wrongkey", "decrypt", "8SoGNgjKSVI="}).says(badDecrypt).exits(1),
    row("WrongIvOfOneBlock").with({"decrypt", "hHxoUy6+A24="}).says(badDecrypt).exits(1),
    // IV "initvecu"
    row("DamagedCiphertext").with({"decrypt", "8SoGNgjKSVA="}).says(badDecrypt).exits(1),
    row("DamagedFirstOfTwoBlocks")
        .with({"decrypt", "AkuPwS/bYt8uRME0fMLpVg=="})
        .says(notUtf8Plaintext)
        .exits(1),
    row("WrongKeyLeavesTheOutputAlone")
        .with({"--key", "wrongkey", "decrypt-file", "@/hello.enc", "@/out.txt"})
        .says(badDecrypt)
        .exits(1),
    row("WrongKeyWritesNoNewOutput")
        .with({"--key", "wrongkey", "decrypt-file", "@/hello.enc", "@/new.txt"})
        .says(badDecrypt)
        .exits(1),
    row("PlaintextNotUtf8").with({"decrypt", "uswO4FYhKTI="}).says(notUtf8Plaintext).exits(1),

    // Failures: outputs.
    row("EncryptIntoAMissingFolder")
        .with({"encrypt-file", "@/hello.txt", "@/none/out.txt"})
        .says(said("cannot write @/none/out.txt: No such file or directory"))
        .exits(1),
    row("EncryptOntoAFolder")
        .with({"encrypt-file", "@/hello.txt", "@/folder"})
        .says(said("cannot write @/folder: it is a folder"))
        .exits(1),
    row("DecryptIntoAMissingFolder")
        .with({"decrypt-file", "@/hello.enc", "@/none/out.txt"})
        .says(said("cannot write @/none/out.txt: No such file or directory"))
        .exits(1),
    row("DecryptOntoItsInput")
        .with({"decrypt-file", "@/hello.enc", "@/./hello.enc"})
        .says(said("cannot write @/./hello.enc: it is the input file @/hello.enc"))
        .exits(1),

    // Modes and paddings; the ciphertexts are openssl's (-nopad on the padded bytes for zero and bit).
    row("EcbNeedsNoIv")
        .with({"--key", "8bytekey", "--mode", "ecb", "encrypt", "Hello"})
        .env({})
        .prints("CE6nrz3/ccs=\n"),
    row("EcbByCipherName")
        .with({"--cipher", "des-ecb", "decrypt", "CE6nrz3/ccs="})
        .env({"TEXTDES_KEY=8bytekey"})
        .prints("Hello"),
    row("EcbWarnsOfAnIvGiven")
        .with({"--cipher", "des-ecb", "--iv", "initvect", "encrypt", "Hello"})
        .env({"TEXTDES_KEY=8bytekey"})
        .prints("CE6nrz3/ccs=\n")
        .says(warning("ECB uses no IV; the IV given is not read")),
    row("NoPadding").with({"--padding", "none", "encrypt", "8 bytes!"}).prints("qlpIrL+F9ok=\n"),
    row("NoPaddingTakesWholeBlocksOnly")
        .with({"--padding", "none", "encrypt", "Hello"})
        .says(said(
            "without padding, the plaintext must be a whole number of 8-byte blocks: it is 5 bytes long"))
        .exits(1),
    row("NoPaddingNeverSaysBadDecrypt")
        .with({"--padding", "none", "decrypt", "8SoGNgjKSVI="})
        .prints("Hello\x03\x03\x03"),
    row("NoPaddingTakesWholeBlocksOnlyInFilesToo")
        .with({"--padding", "none", "encrypt-file", "@/hello.txt", "@/out.txt"})
        .says(said("cannot encrypt @/hello.txt: without padding, the plaintext must be a whole number of "
                   "8-byte blocks: it is 5 bytes long"))
        .exits(1),
    row("ZeroPadding").with({"--padding", "zero", "encrypt", "Hello"}).prints("nkn2qtmiuRw=\n"),
    row("ZeroPaddingNeverSaysBadDecrypt")
        .with({"--padding", "zero", "decrypt", "8SoGNgjKSVI="})
        .prints("Hello\x03\x03\x03"),
    row("BitPadding").with({"--padding", "bit", "decrypt", "ysvZ7paSL4w="}).prints("Hello"),
    row("BitPaddingChecked").with({"--padding", "bit", "decrypt", "8SoGNgjKSVI="}).says(badDecrypt).exits(1),
    row("UnknownPadding")
        .with({"--padding", "pkcs7", "encrypt", "Hello"})
        .says(usage("--padding takes pkcs5|zero|bit|x923|iso10126|none, not \"pkcs7\""))
        .exits(2),
    row("UnknownInputEncoding")
        .with({"--encoding", "latin9", "encrypt"})
        .says(usage("unknown encoding \"latin9\": utf-8, console or ansi"))
        .exits(2),
    row("UnknownCipher")
        .with({"--cipher", "aes-128-cbc", "encrypt", "Hello"})
        .says(usage("unknown cipher \"aes-128-cbc\": textdes knows des-cbc, des-ecb, des-ede-cbc, des-ede, "
                    "des-ede3-cbc "
                    "and des-ede3"))
        .exits(2),
    row("CipherAndModeDisagree")
        .with({"--cipher", "des-cbc", "--mode", "ecb", "encrypt", "Hello"})
        .says(usage("--cipher des-cbc and --mode ecb disagree"))
        .exits(2),
    row("CipherAndKeyLengthDisagree")
        .with({"--cipher", "des-ede3-cbc", "encrypt", "Hello"})
        .says(usage("--cipher des-ede3-cbc takes a key of 24 bytes, and this one gives 8"))
        .exits(2),

    // Encodings: the forms of 8SoGNgjKSVI=, and what each refuses.
    row("EncryptsHex").with({"--format", "hex", "encrypt", "Hello"}).prints("f12a063608ca4952\n"),
    row("DecryptsHexOfEitherCase").with({"--format", "hex", "decrypt", "F12a063608CA4952"}).prints("Hello"),
    row("EncryptsUrlSafeBase64WithoutEquals")
        .with({"--format", "base64url", "encrypt", "Hello"})
        .prints("8SoGNgjKSVI\n"),
    row("Base64LinesEndsItsOwnLine").with({"-a", "encrypt", "Hello"}).prints("8SoGNgjKSVI=\n"),
    row("EncryptsRawBytes")
        .with({"--format", "raw", "encrypt-file", "@/hello.txt", "@/out.txt"})
        .writes("out.txt", "\xf1\x2a\x06\x36\x08\xca\x49\x52"),
    row("HexNotAHexDigit")
        .with({"--format", "hex", "decrypt", "8SoGNgjKSVI="})
        .says(said("the ciphertext is not hex: character 2 (\"S\") is not a hex digit"))
        .exits(1),
    row("HexOfAnOddNumberOfDigits")
        .with({"--format", "hex", "decrypt", "f12a063608ca495"})
        .says(said("the ciphertext is not hex: it is an odd number of hex digits"))
        .exits(1),
    row("UrlSafeBase64RefusesPlus")
        .with({"--format", "base64url", "decrypt", "8SoG+gjKSVI"})
        .says(said(notBase64 + "character 5 (\"+\") is outside the URL-safe Base64 alphabet"))
        .exits(1),
    row("RawIsNoArgument")
        .with({"--format", "raw", "decrypt", "x"})
        .says(usage("--format raw is bytes, which an argument cannot carry: give them on standard input or "
                    "decrypt-file them"))
        .exits(2),
    row("FormatAndOpensslsFlagDisagree")
        .with({"--format", "hex", "-a", "encrypt", "Hello"})
        .says(usage("--format hex and -a disagree"))
        .exits(2),
    row("X923ChecksItsZeros")
        .with({"--padding", "x923", "decrypt", "8SoGNgjKSVI="})
        .says(badDecrypt)
        .exits(1),

    // Passphrases.
    row("OpensslsPassphraseFile")
        .with({"--pass", "secret", "decrypt-file", "@/salted.enc"})
        .env({})
        .prints("Hello"),
    row("PassphraseFromTheEnvironment")
        .with({"decrypt-file", "@/salted.enc"})
        .env({"TEXTDES_PASS=secret"})
        .prints("Hello"),
    row("PassphraseFile")
        .with({"--pass-file", "@/pass.txt", "decrypt-file", "@/salted.enc"})
        .env({})
        .prints("Hello"),
    row("PassphraseOptionOverKeyVariables")
        .with({"--pass", "secret", "decrypt-file", "@/salted.enc"})
        .prints("Hello"),
    row("WrongPassphrase")
        .with({"--pass", "secrets", "decrypt-file", "@/salted.enc"})
        .env({})
        .says(said(
            "bad decrypt: wrong passphrase, --pbkdf2, --iter or --md other than when it was made, or damaged "
            "ciphertext"))
        .exits(1),
    row("PassphraseOnUnsaltedText")
        .with({"--pass", "secret", "decrypt", "8SoGNgjKSVI="})
        .env({})
        .says(said(
            "the ciphertext does not begin with \"Salted__\" and a salt: it was not made with a passphrase"))
        .exits(1),
    row("KeyAndPassphrase")
        .with({"--key", "8bytekey", "--pass", "secret", "encrypt", "Hello"})
        .env({})
        .says(usage("give a key and IV or a passphrase, not both"))
        .exits(2),
    row("KeyAndPassphraseVariables")
        .with({"encrypt", "Hello"})
        .env({"TEXTDES_KEY=8bytekey", "TEXTDES_PASS=secret"})
        .says(usage("TEXTDES_PASS and TEXTDES_KEY are both set; give a key and IV or a passphrase"))
        .exits(2),
    row("DerivationWithoutPassphrase")
        .with({"--pbkdf2", "encrypt", "Hello"})
        .says(
            usage("--pbkdf2, --iter, --md, --salt and --nosalt derive a key from a passphrase: give one with "
                  "--pass-file, --pass-fd, --pass-stdin, TEXTDES_PASS or --pass"))
        .exits(2),
    row("NoIterations")
        .with({"--pass", "secret", "--iter", "0", "encrypt", "Hello"})
        .env({})
        .says(usage("--iter takes a whole number of 1 or more, not \"0\""))
        .exits(2),
    row("PassphraseFromStandardInputThenTheText")
        .with({"--pass-stdin", "decrypt"})
        .env({})
        .feeds("sejovw\nT7SvtUMkL051mg0MYUQSFbhLTYVx5D3I")
        .prints("Hello"),
    row("PassphraseFromADescriptor")
        .with({"--pass-fd", "0", "decrypt-file", "@/salted.enc"})
        .env({})
        .feeds("secret\nthe rest")
        .prints("Hello"),
    row("PassphraseFromAClosedDescriptor")
        .with({"--pass-fd", "250", "encrypt", "Hello"})
        .env({})
        .says(said("cannot read the passphrase from descriptor 250: Bad file descriptor"))
        .exits(1),
    row("PassphraseDescriptorNotANumber")
        .with({"--pass-fd", "stdin", "encrypt", "Hello"})
        .env({})
        .says(usage("--pass-fd takes a descriptor's number, 0 or more, not \"stdin\""))
        .exits(2),
    row("PassphraseGivenTwoWays")
        .with({"--pass", "secret", "--pass-stdin", "encrypt", "Hello"})
        .env({})
        .says(usage("give the passphrase once: with --pass-file, --pass-fd, --pass-stdin, TEXTDES_PASS or "
                    "--pass"))
        .exits(2),
    row("PassphraseAndIvVariables")
        .with({"decrypt-file", "@/salted.enc"})
        .env({"TEXTDES_PASS=secret", "TEXTDES_IV=initvect"})
        .says(usage("TEXTDES_PASS and TEXTDES_IV are both set; give a key and IV or a passphrase"))
        .exits(2),
    row("SaltOfAWrongLength")
        .with({"--pass", "secret", "--salt", "0011", "--print-key"})
        .env({})
        .says(usage("--salt takes 8 bytes (16 hex digits), not 4 digits"))
        .exits(2),
    row("SaltAndNoSalt")
        .with({"--pass", "secret", "--salt", "0011223344556677", "--nosalt", "encrypt", "Hello"})
        .env({})
        .says(usage("give --salt or --nosalt, not both"))
        .exits(2),
    row("UnknownDigest")
        .with({"--pass", "secret", "--md", "sha3", "encrypt", "Hello"})
        .env({})
        .says(usage("--md takes sha1|sha224|sha256|sha384|sha512|md5, not \"sha3\""))
        .exits(2),
    row("PrintKeyTakesAPassphrase")
        .with({"--print-key"})
        .says(usage("--print-key prints what a passphrase gives: give one with --pass-file, --pass-fd, "
                    "--pass-stdin, TEXTDES_PASS or --pass"))
        .exits(2),
    row("EmptyPassphrase")
        .with({"--pass", "", "encrypt", "Hello"})
        .env({})
        .says(usage("the passphrase is empty"))
        .exits(2),
};

// Each row gets a folder of its own, filled anew, so that a row which overwrites hello.txt in
// place does not change what the next one reads.
class ToolTest : public ::testing::TestWithParam<Invocation> {
protected:
    // A fatal failure here keeps googletest from running the test body, so the tool is not started
    // on a folder that is only half filled.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        for (const auto& [name, contents] : fixture)
            create(name, contents);
    }

    // Used for the arguments and again for the expected messages, so that a message is compared
    // with the real path the tool was given.
    QString withFolder(const std::string& text) const
    {
        return QString::fromStdString(text).replace(QLatin1Char('@'), m_folder.path());
    }

    // The assertions leave this method only, and SetUp goes on to the next entry. The failure is
    // still fatal, so the test body does not run.
    void create(const std::string& name, const std::string& contents) const
    {
        // The name must not be empty, as back needs a last character. A trailing "/" marks a
        // folder, and its contents are ignored.
        if (name.back() == '/') {
            ASSERT_TRUE(QDir(m_folder.path()).mkdir(QString::fromStdString(name)));
            return;
        }
        QFile file(withFolder("@/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Compares the number of bytes written with the length, which for the empty file is 0 and
        // passes too.
        ASSERT_EQ(file.write(contents.data(), static_cast<qint64>(contents.size())),
                  static_cast<qint64>(contents.size()));
    }

    // Every entry of the folder, hidden ones included, as the fixture lists them.
    std::map<std::string, std::string> entries() const
    {
        // The result has the form of the fixture so that the two maps can be compared directly;
        // being sorted by name, the order in which the system lists the folder does not matter.
        std::map<std::string, std::string> result;
        const QDir folder(m_folder.path());
        for (const QFileInfo& entry :
             folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (entry.isDir()) {
                // A folder gets the "/" and the empty contents it has in the fixture. It is
                // matched by its name alone, without a look inside.
                result[entry.fileName().toStdString() + "/"] = "";
                continue;
            }
            QFile file(entry.filePath());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            result[entry.fileName().toStdString()] = file.readAll().toStdString();
        }
        return result;
    }

    // Removes the folder with all it holds when the test object is destroyed, whether the row
    // passed or not.
    QTemporaryDir m_folder;
};

TEST_P(ToolTest, GivesItsOutputStatusAndFiles)
{
    // The arguments are given the folder's path first, then the tool runs, then the streams, the
    // status and the folder are checked. These are expectations and not assertions, so one run
    // shows everything in which a row differs.
    const Invocation& invocation = GetParam();
    QStringList arguments;
    for (const std::string& argument : invocation.arguments)
        arguments << withFolder(argument);

    const Result result
        = runTool(arguments, invocation.environment, QByteArray::fromStdString(invocation.input));

    // As std::string both sides are compared with their full length, so zero bytes and bytes that
    // are no UTF-8 count too.
    EXPECT_EQ(result.out.toStdString(), invocation.out);
    EXPECT_EQ(result.err.toStdString(), withFolder(invocation.err).toStdString());
    EXPECT_EQ(result.status, invocation.status);
    // Nothing else written, changed or left behind; on a failure nothing at all.
    std::map<std::string, std::string> expected = fixture;
    // For EncryptsAFileIntoAnother this puts the ciphertext in place of "old contents" in out.txt,
    // and for DecryptsAFileIntoANewOne it adds new.txt. WrongKeyLeavesTheOutputAlone names no
    // file, so out.txt must still hold "old contents".
    if (!invocation.file.empty())
        expected[invocation.file] = invocation.contents;
    EXPECT_EQ(entries(), expected);
}

// The rows as this system has them. Windows has no /dev/stdin or
// /dev/stdout to name, so those rows are Unix's; the text key "clé-1234" is
// its UTF-8 bytes there too, as the tool's manifest makes UTF-8 its ANSI
// code page; and a missing file or folder is told in Windows' own words.
std::vector<Invocation> invocationsHere()
{
    // A new list is built, as the table itself is const and the Windows branch has to change some
    // messages.
    std::vector<Invocation> here;
    // The row is taken by value, because its message may be rewritten below.
    for (Invocation invocation : invocations) {
        bool namesADevice = false;
        // Searching backwards from position 0 can match at position 0 alone, so this asks whether
        // the argument starts with "/dev/".
        for (const std::string& argument : invocation.arguments)
            namesADevice = namesADevice || argument.rfind("/dev/", 0) == 0;
#ifdef Q_OS_WIN
        if (namesADevice)
            continue;
        // A missing folder on the way is another error there than a missing file.
        const std::string unix = ": No such file or directory\n";
        // The line break is part of the search, so only a message that ends in these words is
        // changed.
        const std::size_t at = invocation.err.find(unix);
        if (at != std::string::npos) {
            // The messages still hold "@" at this point, as the folder is put in when the test
            // runs. "cannot write @/none/out.txt" is therefore found and gets the text for a
            // missing path, while "cannot read @/missing" gets the one for a missing file.
            const bool missingFolder = invocation.err.find("@/none/") != std::string::npos;
            const int error = missingFolder ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
            // qt_error_string asks the system for the text, so the expectation follows the
            // language of the Windows it runs on.
            invocation.err.replace(at, unix.size(), ": " + qt_error_string(error).toStdString() + "\n");
        }
#endif
        here.push_back(invocation);
    }
    return here;
}

INSTANTIATE_TEST_SUITE_P(Invocations, ToolTest, ::testing::ValuesIn(invocationsHere()),
                         textdes::testing::caseName);

#ifdef Q_OS_UNIX
// Arguments and variables whose bytes are not UTF-8, which QProcess cannot
// pass: a shell makes them with printf. (Windows passes both as UTF-16.)
struct NotUtf8Case {
    std::string name;
    // The first argument after the script becomes "$0". Most scripts exec the tool, so the exit
    // status is the tool's own; the one that makes a key file has to remove it afterwards and so
    // keeps the status in a variable and exits with it. "$$", the shell's process number, keeps
    // that file's name apart from those of runs at the same time.
    std::string script; // run by sh -c with the tool as $0
    std::string err;
    int status;
};

void PrintTo(const NotUtf8Case& row, std::ostream* out)
{
    *out << row.name;
}

// Needs no folder and no set-up: the one script that writes a file also removes it.
class NotUtf8Test : public ::testing::TestWithParam<NotUtf8Case> {};

TEST_P(NotUtf8Test, IsRefusedWithAPointerToTheWayThatTakesBytes)
{
    const NotUtf8Case& row = GetParam();
    // The script itself is plain ASCII and passes through QProcess unharmed. The odd bytes come
    // into being only in the shell, where printf turns \377 into one byte.
    const Result result = run(QStringLiteral("/bin/sh"),
                              {QStringLiteral("-c"), QString::fromStdString(row.script), tool}, keyAndIv);
    // No ciphertext may come out before the refusal; a caller that reads only standard output
    // would take it for a result.
    EXPECT_EQ(result.out, QByteArray());
    EXPECT_EQ(result.err.toStdString(), row.err);
    EXPECT_EQ(result.status, row.status);
}

// The scripts for the key contain the byte 0xff, which occurs nowhere in UTF-8, so there is no
// reading of the key that could be accepted. The expected advice names the option that takes such
// bytes.
const std::string notUtf8Key = usage("the key is not UTF-8 text; give its bytes with --key-hex");

// Keys, IVs and file names belong to the command line, so their rows expect a usage error with
// status 2. The text is input, as in the main table, and its row expects 1. \374 and \337 are the
// two letters of "Grüße" in Latin-1 that ASCII lacks.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotUtf8Test,
    ::testing::Values(
        NotUtf8Case{"KeyArgument", R"sh(exec "$0" --key "$(printf 'k\377eyabcd')" encrypt x)sh", notUtf8Key,
                    2},
        NotUtf8Case{"KeyVariable", R"sh(TEXTDES_KEY="$(printf 'k\377eyabcd')" exec "$0" encrypt x)sh",
                    notUtf8Key, 2},
        NotUtf8Case{
            "KeyFile",
            R"sh(printf 'k\377eyabcd' > "${TMPDIR:-/tmp}/textdes-key-$$"; "$0" --key-file "${TMPDIR:-/tmp}/textdes-key-$$" encrypt x; s=$?; rm -f "${TMPDIR:-/tmp}/textdes-key-$$"; exit $s)sh",
            notUtf8Key, 2},
        NotUtf8Case{"IvWithAnEqualsSign", R"sh(exec "$0" --iv="$(printf 'i\377nitvec')" encrypt x)sh",
                    usage("the IV is not UTF-8 text; give its bytes with --iv-hex"), 2},
        NotUtf8Case{"Text", R"sh(exec "$0" encrypt "$(printf 'Gr\374\337e')")sh",
                    said("the text is not UTF-8; encrypt-file carries any bytes"), 1},
        NotUtf8Case{"FileName", R"sh(exec "$0" encrypt-file "$(printf 'caf\351')")sh",
                    usage("file names must be UTF-8"), 2}),
    textdes::testing::caseName);
#endif

// Every write to /dev/full fails as if the disk were full. The encryption itself succeeds, so the
// test asks that a failure in the very last step still reaches the message and the exit status.
TEST(ToolOutputTest, AFailedWriteToStandardOutputSaysWhy)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    // The device is given as the output file, so the tool writes to it directly. Through a pipe it
    // would be the test that met the full device.
    const Result result = runTool({QStringLiteral("encrypt"), QStringLiteral("Hello")}, keyAndIv, {},
                                  QStringLiteral("/dev/full"));
    EXPECT_EQ(result.err.toStdString(), said("cannot write standard output: No space left on device"));
    EXPECT_EQ(result.status, 1);
}

// Both run without a key or an IV, which they must not ask for. Of the help only some parts are
// checked, so that its wording can change, among them the note that a process list shows a key
// given as an argument.
TEST(ToolOutputTest, HelpAndVersionNameTheProgram)
{
    const Result help = runTool({QStringLiteral("--help")}, {});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QByteArray::fromStdString("Usage: " + name + " [options] command")))
        << help.out.left(80).toStdString();
    EXPECT_TRUE(help.out.contains("encrypt-file IN [OUT]"));
    EXPECT_TRUE(help.out.contains("--key-hex <HEX>"));
    EXPECT_TRUE(help.out.contains("process list; prefer --key-file or TEXTDES_KEY"));
    EXPECT_FALSE(help.out.contains("--help-all"));

    for (const char* option : {"--version", "-v", "-V"}) {
        const Result version = runTool({QString::fromLatin1(option)}, {});
        EXPECT_EQ(version.status, 0) << option;
        // TEXTDES_VERSION must be a string literal, as it is joined to its neighbours at compile
        // time. qVersion is asked of the Qt that the test runs with, so the tool has to report the
        // same one: test and tool need to load one Qt.
        EXPECT_EQ(version.out.toStdString(), name + " " TEXTDES_VERSION " (Qt " + qVersion() + ")\n")
            << option;
    }
}

// A message names a file as it is, outside every ANSI code page, in UTF-8
// whether standard error is a pipe or a file.
TEST(ToolTextTest, MessagesAreUtf8InAPipeAndInAFile)
{
    // A relative name that must not exist in the folder the tests are started from, as the error
    // about the missing file is what carries the name into the message.
    const QString missing = QStringLiteral("\u6587\u4ef6-caf\u00e9.txt");
    // The expectation stops before the reason, which each system words in its own way. The name is
    // what this test is about.
    const QByteArray expected = QByteArray::fromStdString(name) + ": cannot read " + missing.toUtf8() + ": ";
    const Result piped = runTool({QStringLiteral("decrypt-file"), missing}, keyAndIv);
    EXPECT_EQ(piped.status, 1);
    EXPECT_TRUE(piped.err.startsWith(expected)) << piped.err.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Set up by hand, since run can send standard output to a file but not standard error.
    QProcess process;
    process.setProcessEnvironment(environmentWith(keyAndIv));
    process.setStandardErrorFile(dir.filePath(QStringLiteral("errors.txt")));
    process.start(tool, {QStringLiteral("decrypt-file"), missing});
    // Standard error went to the file, so the result's err is empty here and only the status is of
    // use. The wait also makes sure that the file is complete before it is read.
    const Result filed = finished(process);
    QFile errors(dir.filePath(QStringLiteral("errors.txt")));
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    EXPECT_EQ(filed.status, 1);
    // Compared with the whole message from the pipe, reason included, so the two may not differ in
    // encoding, line end or wording.
    EXPECT_EQ(errors.readAll(), piped.err);
}

#ifdef Q_OS_WIN
// cmd pipes text in the console's code page, and a file saved as "ANSI" is
// in the system's ANSI code page: --encoding names either, and the
// ciphertext is that of the text's UTF-8 bytes. Without it, those bytes are
// not UTF-8 and are refused.
TEST(ToolTextTest, TextInTheConsolesOrTheAnsiCodePage)
{
    // printf 'h\xc3\xa9llo\n' | openssl enc -des-cbc -K 38627974656b6579 -iv 696e697476656374 -a -A
    const QByteArray ciphertext = "MwZZq1pBAwI=\n";
    // Six characters with the line break. The line break is encrypted too, as it is part of
    // standard input.
    const std::wstring text = L"h\u00e9llo\n";
    // Without a console, the tool takes the OEM code page for the console's.
    const UINT console = GetConsoleCP() != 0 ? GetConsoleCP() : GetOEMCP();
    // The first value is the name the option takes, the second the code page in which the test
    // itself encodes the text for that name.
    const struct {
        const char* encoding;
        UINT codePage;
    } rows[] = {{"console", console}, {"ansi", GetACP()}};
    for (const auto& row : rows) {
        QByteArray bytes(16, '\0');
        // The buffer is larger than needed and is cut down to the number of bytes that the call
        // returns.
        bytes.resize(WideCharToMultiByte(row.codePage, 0, text.data(), static_cast<int>(text.size()),
                                         bytes.data(), bytes.size(), nullptr, nullptr));
        // Six bytes for six characters mean that "é" took a single byte, as it does in single-byte
        // code pages; in UTF-8 there would be seven. The refusal checked below depends on it.
        ASSERT_EQ(bytes.size(), 6) << row.encoding;
        const Result named = runTool(
            {QStringLiteral("--encoding"), QString::fromLatin1(row.encoding), QStringLiteral("encrypt")},
            keyAndIv, bytes);
        EXPECT_EQ(named.out, ciphertext) << row.encoding << ": " << named.err.toStdString();
        // The same bytes without the option. A lone byte above 0x7f followed by "l" is not
        // well-formed UTF-8, so the tool has to refuse them and not guess a code page.
        const Result unnamed = runTool({QStringLiteral("encrypt")}, keyAndIv, bytes);
        EXPECT_EQ(unnamed.status, 1) << row.encoding;
    }
}
#endif

#ifdef Q_OS_UNIX
// The tool on a pseudo-terminal of the test's own, its controlling terminal
// and its standard streams, or (without one) on the terminal as its
// standard streams alone. Each answer is typed once the transcript ends in
// a prompt; the transcript is everything the terminal showed.
struct Typed {
    // Standard output and standard error are mixed here in the order they reached the terminal,
    // without the "\r" that a terminal adds to each line break.
    std::string transcript;
    // Stays -1 when a signal ended the tool, as in Result.
    int status = -1;
};

// Prepares the arguments and the environment, forks, makes the terminal the child's standard
// streams and plays the person typing: it reads what the tool prints and answers each prompt. No
// more answers are typed than were given, so a prompt too many leaves the tool waiting and ends in
// the failure after 30 seconds.
Typed onTerminal(const std::vector<std::string>& arguments, const std::vector<std::string>& answers,
                 bool controlling = true)
{
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process
    // itself, which a hang-up on it could then end.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(::grantpt(master), 0);
    EXPECT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    std::vector<std::string> words = {name};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers point into the strings of words, so that vector may not grow or change once
    // they are taken. The same holds for envp and variables below.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    // execve finds the end of the list by this null pointer, and in the same way that of envp.
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    // None of the tool's own variables are set, so no key comes from the environment and the tool
    // has a reason to ask.
    const QProcessEnvironment environment = environmentWith({});
    for (const QString& key : environment.keys())
        variables.push_back((key + QLatin1Char('=') + environment.value(key)).toStdString());
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string program = tool.toStdString();

    // All strings and lists are ready before this point. Between fork and execve the child makes
    // system calls only: another thread of the test process could have held the allocator's lock
    // at the fork, and in the child nobody would release it.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        // setsid has just made the child the leader of a session without a terminal. The first
        // terminal such a process opens without O_NOCTTY becomes its controlling terminal, the one
        // /dev/tty stands for. With O_NOCTTY it is an open file like others, and there is no
        // terminal to ask on.
        const int slave = ::open(terminal.c_str(), O_RDWR | (controlling ? 0 : O_NOCTTY));
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    Typed typed;
    // The index of the next answer. It goes up with each one typed, so none is typed twice.
    std::size_t answered = 0;
    for (;;) {
        pollfd ready = {master, POLLIN, 0};
        // The limit holds for each wait and not for the whole run. A tool that hangs, for instance
        // on a prompt without an answer, is killed and reported here and does not block the test
        // run.
        if (::poll(&ready, 1, 30000) <= 0) {
            ADD_FAILURE() << "the tool printed nothing for 30 s: " << typed.transcript;
            ::kill(child, SIGKILL);
            // Leaves the loop only; the killed child is still collected by waitpid below.
            break;
        }
        char buffer[256];
        // A read may return part of a line or several lines at once, so the pieces are joined in
        // the transcript before anything is looked for in them.
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) // EIO once the tool has closed the terminal
            break;
        for (ssize_t i = 0; i < got; ++i) {
            // The terminal turns each "\n" the tool writes into "\r\n". Without the "\r" the
            // transcript can be compared with the texts that the other tests expect.
            if (buffer[i] != '\r')
                typed.transcript += buffer[i];
        }
        // A transcript that ends in ": " is taken for a prompt, such as "enter the passphrase to
        // encrypt with: ". Messages hold ": " too, but go on to a line break. As the end of the
        // whole transcript is tested, a prompt that comes in two reads is recognised after the
        // second.
        if (answered < answers.size() && typed.transcript.size() >= 2
            && typed.transcript.compare(typed.transcript.size() - 2, 2, ": ") == 0) {
            // An answer has to bring its own "\n": the terminal hands over a line only when it is
            // complete.
            EXPECT_EQ(::write(master, answers[answered].data(), answers[answered].size()),
                      static_cast<ssize_t>(answers[answered].size()));
            ++answered;
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(master);
    // 127 here can also mean that the program could not be started, as that is what the child
    // exits with when execve returns.
    typed.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return typed;
}

// What the terminal shows for a prompt and its answer: the line break after the typed line is
// there, the typed characters are not. An echo of "pw" would stand between the colon and space and
// the line break, and no comparison with this text would hold.
const std::string encryptPrompt = "enter the passphrase to encrypt with: \n";
const std::string verifyPrompt = "Verifying - enter the passphrase again: \n";

// No key and no passphrase: one is asked for on the terminal with its echo
// off, as openssl enc asks, twice to encrypt.
TEST(ToolTerminalTest, AsksForThePassphraseWithoutEchoTwiceToEncrypt)
{
    const Typed sealed = onTerminal({"encrypt", "Hello"}, {"pw\n", "pw\n"});
    EXPECT_EQ(sealed.status, 0) << sealed.transcript;
    // Both prompts must stand at the very start, one directly after the other. This shows at once
    // that the tool asked twice and that neither answer was echoed.
    ASSERT_EQ(sealed.transcript.rfind(encryptPrompt + verifyPrompt, 0), 0u) << sealed.transcript;
    const std::string ciphertext = sealed.transcript.substr(encryptPrompt.size() + verifyPrompt.size());
    // The Base64 of "Salted__". Its eight bytes are 64 bits and ten characters carry 60 of them;
    // the eleventh already mixes in bits of the salt, which is random, so the comparison stops at
    // ten.
    EXPECT_EQ(ciphertext.rfind("U2FsdGVkX1", 0), 0u) << ciphertext;
    // Decrypting with "pw" as an option shows that the bytes typed on the terminal became the
    // passphrase, without the line break.
    EXPECT_EQ(runTool({QStringLiteral("--pass"), QStringLiteral("pw"), QStringLiteral("decrypt"),
                       QString::fromStdString(ciphertext)},
                      {})
                  .out,
              "Hello");

    // A ciphertext that openssl made with "secret", so the answer is checked against another
    // program too. To decrypt there is one prompt, as a mistyped passphrase shows by itself.
    const Typed opened = onTerminal({"decrypt", "U2DjnEMrM041kj0GVNBCJrvELJYd2R8F"}, {"secret\n"});
    EXPECT_EQ(opened.status, 0);
    EXPECT_EQ(opened.transcript, "enter the passphrase to decrypt with: \nHello");
}

TEST(ToolTerminalTest, RefusesTwoPassphrasesThatDiffer)
{
    // The answers differ in one letter. As both streams end in the transcript, its being equal to
    // the prompts and the message also shows that no ciphertext was printed.
    const Typed typed = onTerminal({"encrypt", "Hello"}, {"pw\n", "pv\n"});
    EXPECT_EQ(typed.status, 1);
    EXPECT_EQ(typed.transcript,
              encryptPrompt + verifyPrompt + said("the two passphrases typed differ; nothing was encrypted"));
}

// Standard streams on a terminal are not one to ask on: without a
// controlling terminal, no key is a usage error as before.
TEST(ToolTerminalTest, WithoutAControllingTerminalNoKeyIsAUsageError)
{
    // There are no answers. If the tool asked on its standard streams after all, nothing would be
    // typed, and the test would fail after the time limit in onTerminal.
    const Typed typed = onTerminal({"encrypt", "Hello"}, {}, false);
    EXPECT_EQ(typed.status, 2);
    EXPECT_EQ(typed.transcript,
              usage("no key: give --key-file PATH, TEXTDES_KEY, --key-hex HEX or --key TEXT"));
}
#endif

#ifdef Q_OS_UNIX
// What the tool does with FIFOs, devices and signals, in a folder of its own
// that must hold nothing afterwards but what the test expects.
class ToolProcessTest : public textdes::testing::FolderFixture {
protected:
    void SetUp() override
    {
        // First of all, since the folder in which tmp is made comes from the base class. The name
        // tmp is then part of each list of entries these tests expect.
        FolderFixture::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
    }

    // The tool's variables, with TMPDIR in the folder so that anything left
    // in a temporary folder shows.
    QProcessEnvironment environment() const
    {
        // For the tests that start the process themselves. runTool uses environmentWith alone and
        // so leaves TMPDIR as the system has it.
        QProcessEnvironment environment = environmentWith(keyAndIv);
        environment.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        return environment;
    }

    // The path goes through encodeName, because mkfifo is a system call and takes the bytes of the
    // name, not a QString.
    void makeFifo(const QString& name) const
    {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0);
    }

    // big.dat holding the plaintext, and big.enc its ciphertext as the tool writes it.
    void encryptIntoBigEnc(const QByteArray& plaintext) const
    {
        write(QStringLiteral("big.dat"), plaintext);
        // An assertion returns from this method only, so the tests call it inside
        // ASSERT_NO_FATAL_FAILURE. Without that they would go on with a big.enc that is missing or
        // incomplete.
        ASSERT_EQ(runTool({QStringLiteral("encrypt-file"), path(QStringLiteral("big.dat")),
                           path(QStringLiteral("big.enc"))},
                          keyAndIv)
                      .status,
                  0);
    }

    // Hidden files are listed as well, so that a temporary file whose name begins with a dot is
    // not missed.
    QStringList tmpEntries() const
    {
        return QDir(path(QStringLiteral("tmp")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};
#endif

// Random bytes, and their ciphertext as the tool writes it.
QByteArray randomBytes(int size)
{
    // The seed is fixed and the generator is specified by the C++ standard, so every call and
    // every run gives the same bytes: a failure can be repeated, and a shorter array is the
    // beginning of a longer one. With size 0 the result is empty, which serves as the empty file.
    std::mt19937 random(7);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

#ifdef Q_OS_UNIX
TEST_F(ToolProcessTest, ReadsAFifoOnce)
{
    makeFifo(QStringLiteral("in.fifo"));
    // Opening a FIFO for writing waits until somebody opens it for reading. The tool is the reader
    // and this thread will be waiting for the tool, so the writer needs a thread of its own.
    std::thread writer([this] {
        QFile fifo(path(QStringLiteral("in.fifo")));
        ASSERT_TRUE(fifo.open(QIODevice::WriteOnly));
        fifo.write("Hello");
    });
    // The writer opens the FIFO once and closes it after five bytes. A tool that opened it a
    // second time would wait for a writer who is gone and run into the time limit.
    const Result result = runTool(
        {QStringLiteral("encrypt-file"), path(QStringLiteral("in.fifo")), path(QStringLiteral("out.enc"))},
        keyAndIv);
    // The thread uses the fixture, so it has to be over before the test ends, and a std::thread
    // destroyed without a join would end the whole program.
    writer.join();
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(read(QStringLiteral("out.enc")), QByteArray("8SoGNgjKSVI="));
}

TEST_F(ToolProcessTest, WritesADeviceWithoutReplacingIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    const QByteArray device = QFile::encodeName(path(QStringLiteral("null")));
    // Device 1, 3 is the null device on Linux. It is made inside the test's folder, so a tool that
    // did replace it would harm this node and not the system's /dev/null.
    ASSERT_EQ(::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    write(QStringLiteral("hello.txt"), "Hello");

    const Result result = runTool(
        {QStringLiteral("encrypt-file"), path(QStringLiteral("hello.txt")), path(QStringLiteral("null"))},
        keyAndIv);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    struct stat status {};
    ASSERT_EQ(::stat(device.constData(), &status), 0);
    // Output that is written to a save file and renamed over its target would leave a regular file
    // here. That the node is still a character device shows it was opened and written to.
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(entries(),
              (QStringList{QStringLiteral("hello.txt"), QStringLiteral("null"), QStringLiteral("tmp")}));
}

// The plaintext goes to the pipe only: when the reader stops early, SIGPIPE
// ends the tool and no file of its own is anywhere.
TEST_F(ToolProcessTest, AClosedPipeLeavesNothingBehind)
{
    // 4 MiB, far more than a pipe holds. The tool is thus still writing when head has its ten
    // bytes and goes away; a short text would fit into the pipe and the tool would end normally.
    const QByteArray plaintext = randomBytes(4 << 20);
    ASSERT_NO_FATAL_FAILURE(encryptIntoBigEnc(plaintext));
    QProcess shell;
    shell.setProcessEnvironment(environment());
    // In the script "$0" is the tool and "$1" the ciphertext file. The status of a pipeline is
    // that of its last command, here head, so it says nothing about the tool and is not checked.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral(R"("$0" decrypt-file "$1" | head -c 10)"), tool,
                 path(QStringLiteral("big.enc"))});
    const Result result = finished(shell);
    EXPECT_EQ(result.out, plaintext.left(10));
    EXPECT_EQ(tmpEntries(), QStringList());
    EXPECT_EQ(entries(),
              (QStringList{QStringLiteral("big.dat"), QStringLiteral("big.enc"), QStringLiteral("tmp")}));
}

// A signal while the tool waits on a FIFO: nothing of its own is on disk
// then, so it ends at once, OUT as it was and nothing else left.
class ToolSignalTest : public ToolProcessTest, public ::testing::WithParamInterface<int> {
protected:
    // A runner may ignore SIGINT or SIGHUP (a background job, nohup), which
    // the tool would inherit and keep ignoring, as it should.
    void SetUp() override
    {
        ToolProcessTest::SetUp();
        // The test process resets the signal for itself, since a child started by it inherits an
        // ignored signal as ignored, through fork and exec. The earlier setting is kept, so that
        // TearDown can put it back for the tests that follow in the same process.
        m_previous = std::signal(GetParam(), SIG_DFL);
    }

    void TearDown() override { std::signal(GetParam(), m_previous); }

    // Has the type that std::signal takes and returns: a pointer to a handler, or one of the
    // special values such as SIG_DFL and SIG_IGN.
    void (*m_previous)(int) = SIG_DFL;

    // The lists are written in alphabetical order, as elsewhere in these tests, so the input's
    // name has to sort before "out.txt". Both in.fifo and big.enc do.
    QStringList entriesBut(const QString& input) const
    {
        return QStringList{input, QStringLiteral("out.txt"), QStringLiteral("tmp")};
    }
};

TEST_P(ToolSignalTest, WaitingOnAStreamEndsAtOnce)
{
    makeFifo(QStringLiteral("in.fifo"));
    write(QStringLiteral("out.txt"), "old contents");
    // Started by hand, because the signal has to come while the tool runs, and runTool returns
    // only after its end.
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(
        tool,
        {QStringLiteral("decrypt-file"), path(QStringLiteral("in.fifo")), path(QStringLiteral("out.txt"))});
    ASSERT_TRUE(process.waitForStarted());

    // Opening returns once the tool has opened the FIFO, inside the file operation.
    QFile fifo(path(QStringLiteral("in.fifo")));
    // Unbuffered, so that the next write goes into the FIFO at once and not when the file is
    // closed.
    ASSERT_TRUE(fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Half of the twelve characters of 8SoGNgjKSVI=. The FIFO stays open, so the tool sees no end
    // of file and can do nothing but wait for the rest.
    ASSERT_EQ(fifo.write("8SoGNg"), 6);
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), GetParam()), 0);
    // The wait comes before the close on purpose. Closing first would give the tool its end of
    // file, and it could end by itself over a ciphertext cut short, not by the signal.
    const Result result = finished(process);
    fifo.close();

    // The tool has to die of the signal and not catch it and exit with a number: a shell or a
    // script tells an interrupted command from a failed one by this. Qt reports the signal's
    // number as the exit code in that case.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(process.exitCode(), GetParam());
    // Ended by a signal, the tool has nothing to explain; a message would point to a path on which
    // it treated the signal as an error.
    EXPECT_EQ(result.err, QByteArray());
    EXPECT_EQ(read(QStringLiteral("out.txt")), QByteArray("old contents"));
    EXPECT_EQ(tmpEntries(), QStringList());
    EXPECT_EQ(entries(), entriesBut(QStringLiteral("in.fifo")));
}

// A signal while a regular file is decrypted into a regular one: the
// operation stops at its next piece, discards its save file and the tool
// ends by that signal. One that comes after the last piece, while OUT is
// synced and replaced, finds it whole. Either way nothing else is left.
TEST_P(ToolSignalTest, DecryptingAFileEndsWithTheOutputWholeOrAsItWas)
{
    // 24 MiB of plaintext, about 32 MiB as Base64, so that decrypting takes long enough for the
    // signal to come in the middle of it.
    const QByteArray plaintext = randomBytes(24 << 20);
    ASSERT_NO_FATAL_FAILURE(encryptIntoBigEnc(plaintext));
    // The plaintext was needed only to make big.enc. Without it the folder holds just the names
    // that entriesBut lists.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("big.dat"))));
    write(QStringLiteral("out.txt"), "old contents");
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(
        tool,
        {QStringLiteral("decrypt-file"), path(QStringLiteral("big.enc")), path(QStringLiteral("out.txt"))});
    ASSERT_TRUE(process.waitForStarted());
    // Gives the tool time to get into its work. The test does not depend on where the signal
    // lands, since it accepts both outcomes; another delay only changes which of them is seen more
    // often.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), GetParam()), 0);
    const Result result = finished(process);

    const QByteArray out = read(QStringLiteral("out.txt"));
    // There is no third case: a beginning of the plaintext, or an empty file, would mean that the
    // output was written in place. On a failure the size is printed and not the 24 MiB.
    EXPECT_TRUE(out == plaintext || out == QByteArray("old contents")) << out.size() << " bytes";
    // Ended by the signal unless the operation was over before it came.
    if (process.exitStatus() == QProcess::CrashExit)
        EXPECT_EQ(process.exitCode(), GetParam());
    else
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(tmpEntries(), QStringList());
    EXPECT_EQ(entries(), entriesBut(QStringLiteral("big.enc")));
}

// Two tests for three signals, so six in all. An int carries no name for caseName to use, so the
// lambda names each case.
INSTANTIATE_TEST_SUITE_P(Signals, ToolSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT        ? "Interrupt"
                                                    : info.param == SIGTERM ? "Terminate"
                                                                            : "HangUp");
                         });

// The system calls of one decrypt-file: IN opened once, and nothing created
// but OUT (through its save file) - no folder, no file of the tool's own.
TEST_F(ToolProcessTest, DecryptFileOpensItsInputOnceAndCreatesOnlyTheOutput)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    // findExecutable gives an empty string when the command is not on the PATH. The test is then
    // skipped, as the tool is not at fault.
    if (strace.isEmpty())
        GTEST_SKIP() << "no strace";
    write(QStringLiteral("in.enc"), "8SoGNgjKSVI=");
    // In tmp, next to nothing that this test checks. strace opens the log itself, and as it traces
    // only the tool, that call is not among the lines.
    const QString log = path(QStringLiteral("tmp/strace.log"));
    QProcess process;
    process.setProcessEnvironment(environment());
    // "-f" follows threads and child processes too, so that work done there is not missed, and the
    // filter leaves only calls that open or create something. The tool and its arguments come
    // last, as strace takes the first word that is no option for the command.
    process.start(strace,
                  {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), log,
                   QStringLiteral("-e"), QStringLiteral("trace=openat,open,creat,mkdir,mkdirat"), tool,
                   QStringLiteral("decrypt-file"), path(QStringLiteral("in.enc")),
                   path(QStringLiteral("out.txt"))});
    const Result result = finished(process);
    // Containers and hardened systems may forbid tracing, and strace then fails before the tool
    // has run. This has to be asked before the status is asserted, or such a system would count as
    // a failure of the tool.
    if (result.status != 0
        && (result.err.toLower().contains("ptrace") || result.err.contains("not permitted")))
        GTEST_SKIP() << "strace may not trace here: " << result.err.toStdString();
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(read(QStringLiteral("out.txt")), QByteArray("Hello"));

    // strace prints a path in double quotes. With the quotes in the search, only calls on exactly
    // this path are counted and not those on a longer one that begins alike.
    const QString in = QStringLiteral("\"%1\"").arg(path(QStringLiteral("in.enc")));
    int inputOpens = 0;
    QStringList created;
    for (const QByteArray& line : read(QStringLiteral("tmp/strace.log")).split('\n')) {
        const QString call = QString::fromUtf8(line);
        // Each line of the log is one call, so counting lines counts the openings. A tool that
        // looked into the file first to recognise its form and then opened it anew would come to
        // 2.
        if (call.contains(in))
            ++inputOpens;
        // "mkdir" also finds mkdirat. The two flags find every open that may bring a new file into
        // being, with a name or without.
        if (call.contains(QLatin1String("mkdir")) || call.contains(QLatin1String("O_CREAT"))
            || call.contains(QLatin1String("O_TMPFILE")))
            created << call;
    }
    EXPECT_EQ(inputOpens, 1);
    // Qt's save file: an unnamed file in OUT's folder, or a named one beside OUT.
    for (const QString& call : created) {
        // The unnamed form opens the folder itself with O_TMPFILE, so the folder's path stands
        // alone between the quotes. The named form is out.txt, a dot and a suffix, which is why
        // the pattern ends in a dot and has no closing quote. All other creations fail here.
        EXPECT_TRUE((call.contains(QStringLiteral("\"%1\"").arg(dir.path()))
                     && call.contains(QLatin1String("O_TMPFILE")))
                    || call.contains(QStringLiteral("\"%1.").arg(path(QStringLiteral("out.txt")))))
            << call.toStdString();
    }
    // Something must have created out.txt. An empty list would mean that the filter or the search
    // found nothing, and the loop above would have passed without checking a call.
    EXPECT_FALSE(created.isEmpty());
}

#endif

// The openssl command reads what the tool writes and the other way round.
class OpensslRoundTripTest : public textdes::testing::FolderFixture {
protected:
    void SetUp() override
    {
        // Looked up before the folder is made. The skip returns from SetUp at once, and googletest
        // does not run the body of a skipped test.
        m_openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (m_openssl.isEmpty())
            GTEST_SKIP() << "no openssl command";
        FolderFixture::SetUp();
    }

    // openssl enc -a -A with the cipher and the key in hex, and the IV "initvect".
    QByteArray openssl(const QStringList& arguments, const QByteArray& input = {},
                       const QString& cipher = QStringLiteral("-des-cbc"),
                       const std::string& key = keyHex) const
    {
        // OpenSSL 3 has single DES in its legacy provider, which is not loaded unless asked for.
        // Naming one provider turns off the automatic loading of the default one, so both are
        // named. "-a -A" is Base64 on one line, the form the tool writes by default.
        const QStringList common = {QStringLiteral("enc"),       cipher,
                                    QStringLiteral("-a"),        QStringLiteral("-A"),
                                    QStringLiteral("-K"),        QString::fromStdString(key),
                                    QStringLiteral("-iv"),       QString::fromStdString(ivHex),
                                    QStringLiteral("-provider"), QStringLiteral("legacy"),
                                    QStringLiteral("-provider"), QStringLiteral("default")};
        QProcess process;
        process.start(m_openssl, common + arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(60000));
        // Standard error is read here only to explain a failure. Diagnostics that openssl prints
        // in a successful run do not matter.
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    // openssl enc with the arguments as they are, and both providers.
    QByteArray opensslEnc(const QStringList& arguments, const QByteArray& input = {}) const
    {
        QProcess process;
        // The cipher, the key or passphrase and the encoding all have to be in the arguments.
        // Without "-a" the result is the raw ciphertext, which is why it is returned as bytes.
        process.start(m_openssl,
                      QStringList{QStringLiteral("enc")} + arguments
                          + QStringList{QStringLiteral("-provider"), QStringLiteral("legacy"),
                                        QStringLiteral("-provider"), QStringLiteral("default")});
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    QString m_openssl;
};

// Splits at spaces and drops empty parts. An empty text thus gives no argument at all, where an
// empty one would change the command, and options can be joined with a space in front. An argument
// that itself holds a space cannot be written this way; paths are added as separate list items.
QStringList words(const std::string& text)
{
    return QString::fromStdString(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Every mode, padding and key count openssl enc offers, both ways: the
// ciphertext each writes, the other reads. Zero and bit padding, which
// openssl lacks, go through its -nopad with the padded bytes spelt out.
struct PeerCase {
    const char* name;
    std::string ours;     // the tool's options
    std::string theirs;   // openssl enc's
    // Empty where openssl pads by itself or where nothing is added. Otherwise the row also has
    // -nopad, and these bytes make up the block that openssl would not add.
    std::string appended; // the padding openssl -nopad is given, in hex
};

void PrintTo(const PeerCase& row, std::ostream* out)
{
    *out << row.name;
}

// One row stands for one cipher with one padding. The folder and the openssl helpers come from the
// first base class, the row from the second.
class OpensslModesTest : public OpensslRoundTripTest, public ::testing::WithParamInterface<PeerCase> {};

// The two halves differ. With equal halves two-key Triple-DES gives the same result as single DES,
// and a tool that mixed up the two would pass.
const std::string key16 = "00112233445566778899aabbccddeeff";
// Three different keys of eight bytes, so that taking them in a wrong order, or one of them twice,
// changes the ciphertext.
const std::string key24 = "0123456789abcdeffedcba987654321089abcdef01234567";

TEST_P(OpensslModesTest, EachReadsWhatTheOtherWrites)
{
    const PeerCase& row = GetParam();
    // 24 bytes: whole blocks, as no padding needs.
    const QByteArray plaintext = randomBytes(24);
    write(QStringLiteral("plain"), plaintext);
    // ECB takes no IV: the tool warns of one given.
    const bool cbc = row.theirs.find("-cbc") != std::string::npos;
    // The IV is added for CBC only. The test wants an empty standard error from the decryption,
    // and the tool's warning about an IV that ECB does not use would break that.
    const QStringList ours = words(row.ours + (cbc ? " --iv-hex " + ivHex : std::string()));
    // openssl is given the IV for ECB as well, so the list is the same for all rows. "-a -A"
    // matches the single line of Base64 that the tool writes when no format is asked for.
    const QStringList theirs = words(row.theirs) + words("-a -A -iv " + ivHex);
    // ISO 10126's bytes before the count are random ("x" in the row): openssl
    // is given some, and of the tool's only the count is known.
    const bool random = row.appended.find('x') != std::string::npos;
    // "xxxxxxxxxxxxxx08" becomes seven bytes of aa and the count 08. The letters have to be
    // replaced first: fromHex skips what is no hex digit, so with the "x" left in only the one
    // byte 08 would remain.
    std::string appended = row.appended;
    std::replace(appended.begin(), appended.end(), 'x', 'a');
    const QByteArray padding = QByteArray::fromHex(QByteArray::fromStdString(appended));

    // Runs without variables, so that the key and IV in the row are the only ones. The
    // environment's text key beside a hex one would be refused.
    const Result sealed
        = runTool(ours
                      + QStringList{QStringLiteral("encrypt-file"), path(QStringLiteral("plain")),
                                    path(QStringLiteral("ours.enc"))},
                  {});
    ASSERT_EQ(sealed.status, 0) << sealed.err.toStdString();
    // With -nopad openssl leaves the padding in place, which is how the test gets to see the bytes
    // the tool added. In the rows where openssl removes it, appended is empty and the plaintext
    // alone is expected.
    const QByteArray padded
        = opensslEnc(QStringList{QStringLiteral("-d")} + theirs, read(QStringLiteral("ours.enc")));
    // For ISO 10126 three things are fixed: the 24 bytes of plaintext, the total of 32 and the
    // last byte, 08, which counts the padding. The seven bytes between are random and not
    // compared.
    if (random) {
        EXPECT_EQ(padded.left(plaintext.size()).toHex(), plaintext.toHex());
        EXPECT_EQ(padded.size(), plaintext.size() + padding.size());
        EXPECT_EQ(padded.right(1).toHex(), padding.right(1).toHex());
    } else {
        // Compared in hex, so that a failure shows readable digits and the byte in which the two
        // differ.
        EXPECT_EQ(padded.toHex(), (plaintext + padding).toHex());
    }

    // The other direction: openssl encrypts the plaintext with the padding already appended, and
    // the tool has to recognise and remove it.
    const QByteArray ciphertext = opensslEnc(QStringList{QStringLiteral("-e")} + theirs, plaintext + padding);
    write(QStringLiteral("theirs.enc"), ciphertext);
    const Result opened
        = runTool(ours + QStringList{QStringLiteral("decrypt-file"), path(QStringLiteral("theirs.enc"))}, {});
    // Looked at separately from the status, because a warning leaves the status at 0.
    EXPECT_TRUE(opened.err.isEmpty()) << opened.err.toStdString();
    EXPECT_EQ(opened.status, 0) << opened.err.toStdString();
    EXPECT_EQ(opened.out.toHex(), plaintext.toHex());
}

// The plaintext is whole blocks, so each padding that marks its length adds a full block: seven
// zeros and 08 for X9.23, 80 and seven zeros for bit padding. Rows without "--cipher" check that
// the length of the key chooses the cipher: 16 bytes give -des-ede-cbc, 24 give -des-ede3-cbc.
const PeerCase peerCases[] = {
    {"DesCbc", "--key-hex " + keyHex, "-des-cbc -K " + keyHex, ""},
    {"DesCbcNoPadding", "--padding none --key-hex " + keyHex, "-des-cbc -nopad -K " + keyHex, ""},
    {"DesEcb", "--cipher des-ecb --key-hex " + keyHex, "-des-ecb -K " + keyHex, ""},
    {"DesEcbNoPadding", "--mode ecb --padding none --key-hex " + keyHex, "-des-ecb -nopad -K " + keyHex, ""},
    {"TwoKeyCbc", "--cipher des-ede-cbc --key-hex " + key16, "-des-ede-cbc -K " + key16, ""},
    {"TwoKeyCbcNoPadding", "--padding none --key-hex " + key16, "-des-ede-cbc -nopad -K " + key16, ""},
    {"TwoKeyEcb", "--cipher des-ede --key-hex " + key16, "-des-ede -K " + key16, ""},
    {"TwoKeyEcbNoPadding", "--cipher des-ede --padding none --key-hex " + key16,
     "-des-ede -nopad -K " + key16, ""},
    {"ThreeKeyCbc", "--cipher des-ede3-cbc --key-hex " + key24, "-des-ede3-cbc -K " + key24, ""},
    {"ThreeKeyCbcNoPadding", "--padding none --key-hex " + key24, "-des-ede3-cbc -nopad -K " + key24, ""},
    {"ThreeKeyEcb", "--cipher des-ede3-ecb --key-hex " + key24, "-des-ede3-ecb -K " + key24, ""},
    {"ThreeKeyEcbNoPadding", "--cipher des-ede3 --padding none --key-hex " + key24,
     "-des-ede3 -nopad -K " + key24, ""},
    // Zero padding adds nothing to whole blocks, as .NET's PaddingMode.Zeros and PHP.
    {"DesCbcZeroPadding", "--padding zero --key-hex " + keyHex, "-des-cbc -nopad -K " + keyHex, ""},
    {"DesCbcX923", "--padding x923 --key-hex " + keyHex, "-des-cbc -nopad -K " + keyHex, "0000000000000008"},
    {"ThreeKeyEcbX923", "--cipher des-ede3 --padding x923 --key-hex " + key24, "-des-ede3 -nopad -K " + key24,
     "0000000000000008"},
    {"DesCbcIso10126", "--padding iso10126 --key-hex " + keyHex, "-des-cbc -nopad -K " + keyHex,
     "xxxxxxxxxxxxxx08"},
    {"DesEcbBitPadding", "--mode ecb --padding bit --key-hex " + keyHex, "-des-ecb -nopad -K " + keyHex,
     "8000000000000000"},
    {"ThreeKeyCbcBitPadding", "--padding bit --key-hex " + key24, "-des-ede3-cbc -nopad -K " + key24,
     "8000000000000000"},
};

INSTANTIATE_TEST_SUITE_P(Ciphers, OpensslModesTest, ::testing::ValuesIn(peerCases),
                         textdes::testing::caseName);

// Passphrase files as openssl enc makes them (binary, or -a) and reads them,
// for each key derivation it offers: the tool given the same options reads
// and writes them.
struct PassphraseCase {
    // The two option lists are meant to name the same cipher, derivation and padding. The
    // passphrase is in neither, as the test gives the same file to both programs.
    const char* name;
    std::string ours;
    std::string theirs;
};

void PrintTo(const PassphraseCase& row, std::ostream* out)
{
    *out << row.name;
}

class OpensslPassphraseTest : public OpensslRoundTripTest,
                              public ::testing::WithParamInterface<PassphraseCase> {};

TEST_P(OpensslPassphraseTest, EachReadsWhatTheOtherWrites)
{
    const PassphraseCase& row = GetParam();
    // 1000 bytes are 125 whole blocks, as the row without padding needs.
    const QByteArray plaintext = randomBytes(1000);
    write(QStringLiteral("plain"), plaintext);
    // The passphrase holds a space, which words would split, and so it goes through a file. Both
    // programs take the line without its line break.
    write(QStringLiteral("pass"), "correct horse\n");
    const QStringList ours
        = words(row.ours) + QStringList{QStringLiteral("--pass-file"), path(QStringLiteral("pass"))};
    const QStringList theirs = words(row.theirs)
        + QStringList{QStringLiteral("-pass"), QStringLiteral("file:") + path(QStringLiteral("pass"))};

    // The tool is not told which form it gets: its options are the same in both rounds, so it has
    // to tell raw bytes from Base64 by the contents.
    for (const bool base64 : {false, true}) {
        SCOPED_TRACE(base64 ? "-a" : "binary");
        const QStringList form = base64 ? words("-a") : QStringList();
        const QByteArray file = opensslEnc(QStringList{QStringLiteral("-e")} + theirs + form, plaintext);
        // Makes sure that openssl did write its header. Without it the test would not be about the
        // passphrase format.
        ASSERT_TRUE(file.startsWith(base64 ? "U2FsdGVkX1" : "Salted__"));
        write(QStringLiteral("theirs.enc"), file);
        const Result opened = runTool(
            ours + QStringList{QStringLiteral("decrypt-file"), path(QStringLiteral("theirs.enc"))}, {});
        EXPECT_EQ(opened.status, 0) << opened.err.toStdString();
        EXPECT_EQ(opened.out, plaintext);
    }

    const Result sealed
        = runTool(ours
                      + QStringList{QStringLiteral("encrypt-file"), path(QStringLiteral("plain")),
                                    path(QStringLiteral("ours.enc"))},
                  {});
    ASSERT_EQ(sealed.status, 0) << sealed.err.toStdString();
    // openssl finds the salt in the file the tool wrote, so the header, the salt and the derived
    // key must all be right for the plaintext to come back.
    EXPECT_EQ(opensslEnc(QStringList{QStringLiteral("-d")} + theirs + words("-a -A"),
                         read(QStringLiteral("ours.enc"))),
              plaintext);
    // A fresh salt every time.
    runTool(ours
                + QStringList{QStringLiteral("encrypt-file"), path(QStringLiteral("plain")),
                              path(QStringLiteral("again.enc"))},
            {});
    // 24 characters of Base64 are 18 bytes: the header of eight, the salt of eight and two of
    // ciphertext. The plaintext and the passphrase are the same in both runs, so a difference here
    // comes from the salt.
    EXPECT_NE(read(QStringLiteral("again.enc")).left(24), read(QStringLiteral("ours.enc")).left(24));
}

// The first row has no options for the tool, which fixes its default: what openssl does with
// -pbkdf2. "--iter" alone also means PBKDF2, while "--md" alone means openssl's older derivation,
// as the rows named BytesToKey show.
const PassphraseCase passphraseCases[] = {
    {"Pbkdf2", "", "-des-cbc -pbkdf2"},
    {"Pbkdf2ByItsOption", "--pbkdf2", "-des-cbc -pbkdf2"},
    {"Pbkdf2Iterations", "--iter 1000", "-des-cbc -pbkdf2 -iter 1000"},
    {"Pbkdf2TwoKeyEcb", "--cipher des-ede", "-des-ede -pbkdf2"},
    {"Pbkdf2ThreeKey", "--cipher des-ede3-cbc", "-des-ede3-cbc -pbkdf2"},
    {"Pbkdf2ThreeKeyNoPadding", "--cipher des-ede3-cbc --padding none --iter 7",
     "-des-ede3-cbc -pbkdf2 -iter 7 -nopad"},
    {"BytesToKeySha256", "--md sha256", "-des-cbc -md sha256"},
    {"BytesToKeyMd5", "--md md5", "-des-cbc -md md5"},
    {"BytesToKeyMd5ThreeKey", "--cipher des-ede3-cbc --md md5", "-des-ede3-cbc -md md5"},
};

INSTANTIATE_TEST_SUITE_P(Derivations, OpensslPassphraseTest, ::testing::ValuesIn(passphraseCases),
                         textdes::testing::caseName);

// The salt, key and IV openssl enc -P prints for each digest, derivation and
// salt form, against --print-key; and the ciphertext of a salt given, which
// is then openssl's byte for byte.
struct DerivationCase {
    // Unlike the rows before, these are run with a given salt or with none, so that the results
    // can be compared byte for byte and not only by decrypting.
    const char* name;
    std::string ours;
    std::string theirs;
};

void PrintTo(const DerivationCase& row, std::ostream* out)
{
    *out << row.name;
}

class OpensslPrintKeyTest : public OpensslRoundTripTest,
                            public ::testing::WithParamInterface<DerivationCase> {};

TEST_P(OpensslPrintKeyTest, PrintsTheKeyOpensslDerivesAndEncryptsWithIt)
{
    const DerivationCase& row = GetParam();
    // The rows name "-nosalt" themselves. All others get the same fixed salt on both sides, in the
    // options each program has for it.
    const bool salted = row.theirs.find("-nosalt") == std::string::npos;
    const std::string salt = salted ? " -S 0011223344556677" : "";
    const QStringList theirs = words(row.theirs + salt + " -pass pass:pw");
    const QStringList ours = words(row.ours + (salted ? " --salt 0011223344556677" : "") + " --pass pw");

    const Result printed = runTool(ours + QStringList{QStringLiteral("--print-key")}, {});
    EXPECT_EQ(printed.status, 0) << printed.err.toStdString();
    // The printed text is compared whole, so the labels, the upper or lower case of the digits and
    // the line breaks must be openssl's too. For ECB this includes that no IV is listed. "-P"
    // makes openssl print and stop without reading any input.
    EXPECT_EQ(printed.out, opensslEnc(QStringList{QStringLiteral("-e"), QStringLiteral("-P")} + theirs));

    // 100 bytes are no whole number of blocks; padding brings them to 104, so the padding is part
    // of the comparison as well.
    const QByteArray plaintext = randomBytes(100);
    write(QStringLiteral("plain"), plaintext);
    const Result sealed
        = runTool(ours
                      + QStringList{QStringLiteral("encrypt-file"), path(QStringLiteral("plain")),
                                    path(QStringLiteral("ours.enc"))},
                  {});
    ASSERT_EQ(sealed.status, 0) << sealed.err.toStdString();
    // OpenSSL 3.0 writes no header for a salt given by -S; the tool always does.
    const QByteArray header = QByteArray("Salted__") + QByteArray::fromHex("0011223344556677");
    QByteArray expected = opensslEnc(QStringList{QStringLiteral("-e")} + theirs, plaintext);
    // Asks what this openssl did and does not rely on its version, so a header that is there
    // already is not put in front twice. Rows without a salt have no header on either side.
    if (salted && !expected.startsWith("Salted__"))
        expected.prepend(header);
    // The tool wrote Base64, while openssl was asked for raw bytes, so the one is decoded before
    // the two are compared.
    EXPECT_EQ(QByteArray::fromBase64(read(QStringLiteral("ours.enc"))).toHex(), expected.toHex());
    // Opened with the row's options but without "--salt": the tool has to take the salt from the
    // file. Rows with "--nosalt" keep that option, as their files have no header to tell it.
    const Result opened
        = runTool(words(row.ours)
                      + QStringList{QStringLiteral("--pass"), QStringLiteral("pw"),
                                    QStringLiteral("decrypt-file"), path(QStringLiteral("ours.enc"))},
                  {});
    EXPECT_EQ(opened.status, 0) << opened.err.toStdString();
    EXPECT_EQ(opened.out, plaintext);
}

// Covers both derivations, with and without a salt, and digests shorter and longer than what a
// cipher needs. Three-key Triple-DES in CBC needs 24 bytes of key and 8 of IV, 32 in all, more
// than the 20 of a single SHA-1 or the 16 of an MD5.
const DerivationCase derivationCases[] = {
    {"Pbkdf2Sha1", "--pbkdf2 --md sha1", "-des-cbc -pbkdf2 -md sha1"},
    {"Pbkdf2Sha224", "--pbkdf2 --md sha224", "-des-cbc -pbkdf2 -md sha224"},
    {"Pbkdf2Sha256ThreeKey", "--cipher des-ede3-cbc", "-des-ede3-cbc -pbkdf2"},
    {"Pbkdf2Sha384", "--iter 1000 --md sha384", "-des-cbc -pbkdf2 -iter 1000 -md sha384"},
    {"Pbkdf2Sha512TwoKey", "--cipher des-ede-cbc --pbkdf2 --md sha512", "-des-ede-cbc -pbkdf2 -md sha512"},
    {"Pbkdf2NoSalt", "--pbkdf2 --nosalt", "-des-cbc -pbkdf2 -nosalt"},
    {"BytesToKeySha1", "--md sha1", "-des-cbc -md sha1"},
    {"BytesToKeySha512ThreeKey", "--cipher des-ede3-cbc --md sha512", "-des-ede3-cbc -md sha512"},
    {"BytesToKeyMd5NoSalt", "--md md5 --nosalt", "-des-cbc -md md5 -nosalt"},
    {"BytesToKeySha1EcbHasNoIv", "--cipher des-ecb --md sha1", "-des-ecb -md sha1"},
};

INSTANTIATE_TEST_SUITE_P(Derivations, OpensslPrintKeyTest, ::testing::ValuesIn(derivationCases),
                         textdes::testing::caseName);

// Each encoding as its peer writes it: openssl enc with and without -a and
// -A, and openssl's bytes in hex (as xxd -p writes them, in lines of 60) and
// in URL-safe Base64 (as Python's base64.urlsafe_b64encode, with "=" and
// without). The tool writes what the peer writes, and reads it back.
struct EncodingCase {
    // The comparison starts from openssl's own bytes, which the two functions turn into the forms
    // that openssl does not write itself. For the Base64 rows openssl writes the form already.
    const char* name;
    std::string ours;
    std::string theirs;                        // openssl enc's options for its form
    QByteArray (*form)(const QByteArray&);     // what the tool writes, of openssl's bytes
    QByteArray (*peerForm)(const QByteArray&); // a form the tool reads, of the same
};

void PrintTo(const EncodingCase& row, std::ostream* out)
{
    *out << row.name;
}

// For rows in which openssl's output is already what the tool should write or read.
QByteArray asItIs(const QByteArray& bytes)
{
    return bytes;
}

// openssl -a's lines as the tool writes them on every system: openssl.exe
// ends them with "\r\n" on Windows, in text mode (and the tool reads that too).
QByteArray lineFeeds(const QByteArray& bytes)
{
    // A copy, as replace changes the array it is called on. Output without "\r\n" comes back
    // unchanged.
    QByteArray lines = bytes;
    return lines.replace("\r\n", "\n");
}

QByteArray lowerHex(const QByteArray& bytes)
{
    return bytes.toHex();
}

// xxd -p: lines of 60 digits, each ended by a line break.
QByteArray xxdHex(const QByteArray& bytes)
{
    // Upper case here and lower case in lowerHex, so the test gives the tool both to read.
    const QByteArray hex = bytes.toHex().toUpper();
    QByteArray lines;
    // The 100 bytes of the test are 104 when padded, so 208 digits: three lines of 60 and one of
    // 28. mid gives what is left when fewer than 60 remain.
    for (int i = 0; i < hex.size(); i += 60)
        lines += hex.mid(i, 60) + '\n';
    return lines;
}

QByteArray urlSafe(const QByteArray& bytes)
{
    // 104 bytes are 34 groups of three and two bytes over, so 139 characters with the "=" left
    // out. The URL-safe alphabet has "-" and "_" in place of "+" and "/".
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray urlSafeWithEquals(const QByteArray& bytes)
{
    // The same 139 characters with the closing "=", 140 in all. The tool writes the form without
    // it and has to read both.
    return bytes.toBase64(QByteArray::Base64UrlEncoding);
}

class OpensslEncodingTest : public OpensslRoundTripTest,
                            public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(OpensslEncodingTest, WritesWhatThePeerWritesAndReadsIt)
{
    const EncodingCase& row = GetParam();
    // 100 bytes: more than one line of Base64 (-a) and of xxd -p.
    const QByteArray plaintext = randomBytes(100);
    write(QStringLiteral("plain"), plaintext);
    const QStringList key = words("--key-hex " + keyHex + " --iv-hex " + ivHex);
    // openssl adds no encoding when the row's options are empty, so theirs is then the raw
    // ciphertext that the two functions work on.
    const QByteArray theirs
        = opensslEnc(words("-e -des-cbc -K " + keyHex + " -iv " + ivHex + " " + row.theirs), plaintext);

    const Result sealed
        = runTool(key + words(row.ours)
                      + QStringList{QStringLiteral("encrypt-file"), path(QStringLiteral("plain")),
                                    path(QStringLiteral("ours.enc"))},
                  {});
    ASSERT_EQ(sealed.status, 0) << sealed.err.toStdString();
    // The whole file is compared, so the row also fixes whether it ends in a line break.
    EXPECT_EQ(read(QStringLiteral("ours.enc")), row.form(theirs));

    // First the tool's own form, then the one the peer writes. For rows where the two are the same
    // the second round repeats the first.
    for (const QByteArray& given : {row.form(theirs), row.peerForm(theirs)}) {
        write(QStringLiteral("theirs.enc"), given);
        const Result opened
            = runTool(key + words(row.ours)
                          + QStringList{QStringLiteral("decrypt-file"), path(QStringLiteral("theirs.enc"))},
                      {});
        EXPECT_EQ(opened.status, 0) << opened.err.toStdString();
        EXPECT_EQ(opened.out, plaintext);
    }
}

// "-a" and "--format base64-lines" expect the same file, as do the row without options and the one
// with "-a -A". So openssl's flags and the tool's own names are held to one meaning each.
const EncodingCase encodingCases[] = {
    {"Base64OneLine", "", "-a -A", asItIs, asItIs},
    {"Base64OneLineByOpensslsFlags", "-a -A", "-a -A", asItIs, asItIs},
    {"Base64Lines", "-a", "-a", lineFeeds, asItIs},
    {"Base64LinesByName", "--format base64-lines", "-a", lineFeeds, asItIs},
    {"Raw", "--format raw", "", asItIs, asItIs},
    {"Hex", "--format hex", "", lowerHex, xxdHex},
    {"Base64Url", "--format base64url", "", urlSafe, urlSafeWithEquals},
};

INSTANTIATE_TEST_SUITE_P(Encodings, OpensslEncodingTest, ::testing::ValuesIn(encodingCases),
                         textdes::testing::caseName);

TEST_F(OpensslRoundTripTest, Texts)
{
    // Text outside ASCII, which must be encrypted as its UTF-8 bytes, and the empty text, whose
    // ciphertext is one block made of padding alone.
    for (const QByteArray& text : {QByteArray("Grüße, über DES-CBC"), QByteArray()}) {
        const Result ours = runTool({QStringLiteral("encrypt"), QString::fromUtf8(text)}, keyAndIv);
        EXPECT_EQ(openssl({QStringLiteral("-d")}, ours.out), text);

        // Here the ciphertext goes through standard input and comes without a line break at its
        // end, while the tool's own output above has one.
        const Result back
            = runTool({QStringLiteral("decrypt")}, keyAndIv, openssl({QStringLiteral("-e")}, text));
        EXPECT_EQ(back.status, 0) << back.err.toStdString();
        EXPECT_EQ(back.out, text);
    }
}

TEST_F(OpensslRoundTripTest, FilesOfRandomBytesAndTheEmptyFile)
{
    // 5000 bytes are 625 whole blocks, so padding adds one more. 0 checks that an empty file
    // becomes a block of padding and comes back empty.
    for (const int size : {5000, 0}) {
        const QByteArray bytes = randomBytes(size);
        write(QStringLiteral("plain"), bytes);

        EXPECT_EQ(runTool({QStringLiteral("encrypt-file"), path(QStringLiteral("plain")),
                           path(QStringLiteral("ours.enc"))},
                          keyAndIv)
                      .status,
                  0);
        // Both files are named to openssl, so it prints nothing and the plaintext is read from the
        // file it wrote.
        openssl({QStringLiteral("-d"), QStringLiteral("-in"), path(QStringLiteral("ours.enc")),
                 QStringLiteral("-out"), path(QStringLiteral("theirs.dec"))});
        EXPECT_EQ(read(QStringLiteral("theirs.dec")), bytes);

        openssl({QStringLiteral("-e"), QStringLiteral("-in"), path(QStringLiteral("plain")),
                 QStringLiteral("-out"), path(QStringLiteral("theirs.enc"))});
        const Result back
            = runTool({QStringLiteral("decrypt-file"), path(QStringLiteral("theirs.enc"))}, keyAndIv);
        EXPECT_EQ(back.status, 0) << back.err.toStdString();
        EXPECT_EQ(back.out, bytes);
    }
}

// A passphrase file's line as openssl enc -pass file: reads it: a "\r" and a
// byte-order mark are part of the passphrase, both ways; a bad decrypt with
// such a file says so, as the passphrase typed without them is another.
TEST_F(OpensslRoundTripTest, PassphraseFilesWithACarriageReturnOrAByteOrderMark)
{
    const QByteArray plaintext = randomBytes(100);
    write(QStringLiteral("plain"), plaintext);
    const QString pass = path(QStringLiteral("pass"));
    const QStringList theirs = words("-des-cbc -pbkdf2 -a -A")
        + QStringList{QStringLiteral("-pass"), QStringLiteral("file:") + pass};
    // In the first line the passphrase is "pw" and a "\r", in the second the three bytes of the
    // mark and "pw". Only the line break is taken off, and openssl and the tool have to agree on
    // that in both directions.
    for (const QByteArray& line : {QByteArray("pw\r\n"), QByteArray("\xEF\xBB\xBFpw\n")}) {
        SCOPED_TRACE(line.toHex().toStdString());
        write(QStringLiteral("pass"), line);
        write(QStringLiteral("theirs.enc"),
              opensslEnc(QStringList{QStringLiteral("-e")} + theirs, plaintext));
        const Result opened = runTool({QStringLiteral("--pass-file"), pass, QStringLiteral("decrypt-file"),
                                       path(QStringLiteral("theirs.enc"))},
                                      {});
        EXPECT_EQ(opened.status, 0) << opened.err.toStdString();
        EXPECT_EQ(opened.out, plaintext);

        const Result sealed = runTool({QStringLiteral("--pass-file"), pass, QStringLiteral("encrypt-file"),
                                       path(QStringLiteral("plain")), path(QStringLiteral("ours.enc"))},
                                      {});
        ASSERT_EQ(sealed.status, 0) << sealed.err.toStdString();
        EXPECT_EQ(opensslEnc(QStringList{QStringLiteral("-d")} + theirs, read(QStringLiteral("ours.enc"))),
                  plaintext);
    }

    // Made with "pw" alone, opened with a file whose line holds more. (On
    // Windows openssl and the tool drop the "\r" of a "\r\n", as text mode does.)
    struct Wrong {
        // The file's contents, and below it the words in which the message names what else the
        // line holds.
        QByteArray line;
        const char* held;
    };
    // The carriage return is left out on Windows, where it does not become part of the passphrase
    // and so cannot be the cause of a bad decrypt.
    const Wrong wrongs[] = {
        {"\xEF\xBB\xBFpw\n", "a byte-order mark"},
#ifndef Q_OS_WIN
        {"pw\r\n", "a \"\\r\""},
#endif
    };
    // A fixed salt and plaintext: with random ones, one wrong key in 256
    // gives well-formed padding by chance. Checked to give bad padding here.
    // OpenSSL 3 writes no "Salted__" header for a salt given by -S: it is
    // put in front here, as openssl writes it for a salt of its own.
    write(QStringLiteral("theirs.enc"),
          (QByteArray("Salted__") + QByteArray::fromHex("0123456789abcdef")
           + opensslEnc(words("-e -des-cbc -pbkdf2 -S 0123456789abcdef -pass pass:pw"),
                        QByteArray("made with the passphrase alone")))
              .toBase64());
    // Only the passphrase file changes from round to round. The ciphertext is the one made above
    // and has to stay as it is.
    for (const Wrong& wrong : wrongs) {
        write(QStringLiteral("pass"), wrong.line);
        const Result opened = runTool({QStringLiteral("--pass-file"), pass, QStringLiteral("decrypt-file"),
                                       path(QStringLiteral("theirs.enc"))},
                                      {});
        EXPECT_EQ(opened.status, 1);
        // The usual message for a wrong passphrase comes first and the hint is added to it, since
        // the extra bytes are a likely cause and not a certain one.
        EXPECT_EQ(opened.err.toStdString(),
                  said("bad decrypt: wrong passphrase, --pbkdf2, --iter or --md other than when it was made, "
                       "or damaged ciphertext; the passphrase file's line holds "
                       + std::string(wrong.held)
                       + ", part of the passphrase as openssl enc -pass file: reads it too"));
    }
}

// Hex keys are the bytes openssl's -K takes, for each of its three ciphers.
TEST_F(OpensslRoundTripTest, HexKeysForEachCipher)
{
    const QByteArray bytes = randomBytes(1000);
    write(QStringLiteral("plain"), bytes);
    // Keys of 8, 16 and 24 bytes. The tool is given no cipher, so it has to choose by the length
    // of the key what openssl is told by name.
    const std::pair<const char*, std::string> ciphers[] = {
        {"-des-cbc", keyHex},
        {"-des-ede-cbc", "00112233445566778899aabbccddeeff"},
        {"-des-ede3-cbc", "0123456789abcdeffedcba987654321089abcdef01234567"},
    };
    for (const auto& [cipher, key] : ciphers) {
        SCOPED_TRACE(cipher);
        const Result ours
            = runTool({QStringLiteral("--key-hex"), QString::fromStdString(key), QStringLiteral("--iv-hex"),
                       QString::fromStdString(ivHex), QStringLiteral("encrypt-file"),
                       path(QStringLiteral("plain")), path(QStringLiteral("ours.enc"))},
                      {});
        ASSERT_EQ(ours.status, 0) << ours.err.toStdString();
        EXPECT_EQ(openssl({QStringLiteral("-d")}, read(QStringLiteral("ours.enc")),
                          QString::fromLatin1(cipher), key),
                  bytes);
    }
}

// identify on ciphertexts openssl enc made: the dialect it names, and the
// command it prints decrypting them.
struct IdentifyCase {
    // The ciphertext is made with the options in openssl, and identify gets only the key material
    // and has to find the rest.
    const char* name;
    std::string openssl;  // how openssl enc encrypted
    // The option comes first and its value second; the test takes the second word when it has to
    // put a passphrase into the printed command.
    std::string identify; // the key material given to identify
    // 0 when a dialect was found, 1 when none decrypts. A tie, which is 3, has a test of its own
    // further down.
    int status;
    std::string dialect; // in the best candidate's row
};

void PrintTo(const IdentifyCase& row, std::ostream* out)
{
    *out << row.name;
}

class IdentifyTest : public OpensslRoundTripTest, public ::testing::WithParamInterface<IdentifyCase> {};

const std::string identifyKey = "0123456789abcdeffedcba987654321089abcdef01234567";

TEST_P(IdentifyTest, NamesTheDialectAndTheCommandThatDecrypts)
{
    const IdentifyCase& row = GetParam();
    const QByteArray plaintext = "The quick brown fox jumps over the lazy dog";
    const QByteArray ciphertext
        = opensslEnc(QStringList{QStringLiteral("-e")} + words(row.openssl), plaintext);
    // The "-" makes identify read standard input, which can carry the raw ciphertexts among the
    // rows; an argument could not.
    const Result found = runTool(words(row.identify) + words("identify -"), {}, ciphertext);
    EXPECT_EQ(found.status, row.status) << found.out.toStdString() << found.err.toStdString();
    // With a wrong key there is no table to look into, so the rest of the test does not apply.
    if (row.status != 0) {
        EXPECT_EQ(found.err.toStdString(),
                  said("no dialect decrypts this ciphertext with this key material"));
        return;
    }
    const QStringList lines = QString::fromUtf8(found.out).split(QLatin1Char('\n'));
    // Asserted, as the lines are taken by index below.
    ASSERT_GE(lines.size(), 4) << found.out.toStdString();
    EXPECT_TRUE(lines[1].contains(QString::fromStdString(row.dialect))) << lines[1].toStdString();
    // The preview is cut after 40 of the 43 characters, so the row has to end in "over the lazy
    // ...", with the space that is the fortieth character.
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8(plaintext.left(40)) + QStringLiteral("...")))
        << lines[1].toStdString();

    const QString prefix = QStringLiteral("decrypt with: ") + QString::fromStdString(name) + QLatin1Char(' ');
    // The command is looked up by its beginning and not by its position, so the number of
    // candidates listed before it does not matter.
    const auto command = std::find_if(lines.begin(), lines.end(),
                                      [&](const QString& line) { return line.startsWith(prefix); });
    ASSERT_NE(command, lines.end()) << found.out.toStdString();
    // Only what follows the tool's name is kept, as runTool starts the program by its path. The
    // split works because no argument of the printed command holds a space.
    QStringList arguments = command->mid(prefix.size()).split(QLatin1Char(' '));
    arguments.removeLast(); // "decrypt", which goes after the key
    // The passphrase is printed as PASSPHRASE, the key and IV as the dialect's bytes.
    arguments.replaceInStrings(QStringLiteral("PASSPHRASE"), words(row.identify).value(1));
    // The command is really run on the same ciphertext. A row could name the right dialect and
    // still print options that do not decrypt.
    const Result decrypted = runTool(arguments + words("decrypt -"), {}, ciphertext);
    EXPECT_EQ(decrypted.status, 0) << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                   << decrypted.err.toStdString();
    EXPECT_EQ(decrypted.out, plaintext);
}

// The rows cover raw bytes and Base64, a key and a passphrase, and both derivations. The last two
// give key material that fits no dialect, and so name none.
const IdentifyCase identifyCases[] = {
    {"RawKeyInLinesOfBase64", "-des-ede3-cbc -a -K " + identifyKey + " -iv " + ivHex,
     "--key-hex " + identifyKey + " --iv-hex " + ivHex, 0, "3DES3-CBC, PKCS#5, key bytes, IV given"},
    {"RawKeyBinaryEcb", "-des-ecb -K " + keyHex, "--key-hex " + keyHex, 0, "raw, DES-ECB, PKCS#5, key bytes"},
    // A passphrase of one letter, which the printed commands show as PASSPHRASE alone.
    {"Pbkdf2", "-des-ede3-cbc -pbkdf2 -a -pass pass:e", "--pass e", 0,
     "Salted__, 3DES3-CBC, PKCS#5, PBKDF2 SHA-256 10000"},
    {"BytesToKeyMd5", "-des-cbc -md md5 -pass pass:secret", "--pass secret", 0,
     "raw, Salted__, DES-CBC, PKCS#5, EVP_BytesToKey MD5"},
    {"WrongKey", "-des-cbc -a -K " + keyHex + " -iv " + ivHex, "--key-hex 1032547698badcfe --iv-hex " + ivHex,
     1, ""},
    {"WrongPassphrase", "-des-cbc -pbkdf2 -a -pass pass:secret", "--pass secrets", 1, ""},
};

INSTANTIATE_TEST_SUITE_P(Makers, IdentifyTest, ::testing::ValuesIn(identifyCases),
                         textdes::testing::caseName);

// Without an IV, one of zeros and one equal to a key of spaces differ by
// the case of the first block's letters: two texts, as likely as each
// other, which identify calls a tie.
TEST(IdentifyTieTest, SaysSoAndExitsWithThree)
{
    // The key is eight spaces, bytes of 20. In CBC the IV is XORed into the first block only, and
    // XOR with 20 changes the case of an ASCII letter. With the key as IV "hellowor" turns into
    // "HELLOWOR", while the second block, "ld!", stays as it is.
    const QStringList key = words("--key-hex 2020202020202020");
    const Result made = runTool(key + words("--iv-hex 0000000000000000 encrypt helloworld!"), {});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    // No IV is given, so identify has to try those it can think of. The line break of the
    // encrypted output is trimmed away.
    const Result found
        = runTool(key + QStringList{QStringLiteral("identify"), QString::fromUtf8(made.out.trimmed())}, {});
    // A tie is neither success nor failure: a command is still printed, but a script can see by
    // the status that the choice needs a person.
    EXPECT_EQ(found.status, 3) << found.out.toStdString();
    EXPECT_EQ(found.err.toStdString(), warning("2 candidates are equally good; the command is the first's"));
    EXPECT_TRUE(found.out.contains("helloworld!")) << found.out.toStdString();
    EXPECT_TRUE(found.out.contains("HELLOWORld!")) << found.out.toStdString();
}

// --all also lists what decrypts with well-formed padding and reads as no
// text: here the right key with a zero IV, whose first block is garbage.
TEST(IdentifyAllTest, ListsTheUnlikelyCandidatesToo)
{
    // The text has 26 bytes and so fills four blocks. With a zero IV only the first comes out
    // wrong and the padding in the last one still checks, which is what makes this candidate
    // possible but unlikely.
    const QStringList key = words("--key-hex " + keyHex + " --iv-hex " + ivHex);
    const Result made = runTool(
        key + QStringList{QStringLiteral("encrypt"), QStringLiteral("Hello, more than one block")}, {});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    const QStringList identify{QStringLiteral("identify"), QString::fromUtf8(made.out.trimmed())};
    // The same ciphertext and key twice, without and with the option, so that the difference in
    // the two lists is due to "--all" alone.
    const Result best = runTool(key + identify, {});
    const Result all = runTool(key + QStringList{QStringLiteral("--all")} + identify, {});
    EXPECT_EQ(best.status, 0);
    EXPECT_EQ(all.status, 0);
    EXPECT_FALSE(best.out.contains("IV zeros")) << best.out.toStdString();
    EXPECT_TRUE(all.out.contains("IV zeros")) << all.out.toStdString();
    // "(bytes)" marks a preview that is no text; the candidate with the zero IV is the reason it
    // is expected here.
    EXPECT_TRUE(all.out.contains("(bytes) ")) << all.out.toStdString();
}

} // namespace
