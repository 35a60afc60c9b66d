// textdes: the DES class from a shell. Encrypts and decrypts texts and files
// with DES-CBC, PKCS#5 padding and Base64, using only the library's public
// class, and turns what the class leaves unreported (an unreadable input, an
// unwritable output, a wrong key) into a message and an exit status.
#include <des/des.h>

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QStringDecoder>
#else
#include <QTextCodec>
#endif

#include <cstdio>
#include <optional>
#include <utility>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

enum ExitStatus { Success = 0, Failure = 1, UsageError = 2 };

// Ends the program: main prints the message on one line and exits with the
// status. Thrown rather than exiting on the spot so that temporary folders
// are removed on the way out.
struct Stop {
    ExitStatus status;
    QString message;
};

[[noreturn]] void fail(const QString& message)
{
    throw Stop{Failure, message};
}

[[noreturn]] void usageError(const QString& message)
{
    throw Stop{UsageError, message + QStringLiteral(" (see textdes --help)")};
}

void printError(const QString& message)
{
    std::fprintf(stderr, "textdes: %s\n", message.toLocal8Bit().constData());
}

// Strict UTF-8, keeping a byte-order mark as a character so that the text's
// UTF-8 form is exactly the bytes read; nothing when they are not UTF-8.
// Qt 5 decodes through a codec, Qt 6 through a string decoder.
std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Stateless: a sequence cut off at the end is an error, not pending input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
#else
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return std::nullopt;
#endif
    return text;
}

QByteArray readStandardInput()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read standard input: %1").arg(input.errorString()));
    QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError)
        fail(QStringLiteral("cannot read standard input: %1").arg(input.errorString()));
    return bytes;
}

void writeStandardOutput(const QByteArray& bytes)
{
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout)
            != static_cast<std::size_t>(bytes.size())
        || std::fflush(stdout) != 0)
        fail(QStringLiteral("cannot write standard output"));
}

// The whole file, or nothing and the reason in `error`.
std::optional<QByteArray> contentsOf(const QString& path, QString* error = nullptr)
{
    QFile file(path);
    QString reason;
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        // Qt 5 reads a file past 2 GiB as empty, with no error.
        if (file.error() == QFileDevice::NoError && (file.isSequential() || bytes.size() == file.size()))
            return bytes;
        if (file.error() == QFileDevice::NoError)
            reason = QStringLiteral("too large to hold in memory");
    }
    if (error != nullptr)
        *error = reason.isEmpty() ? file.errorString() : reason;
    return std::nullopt;
}

// `what` names the file in a message: "" for an input, "the key file " for one.
QByteArray readFile(const QString& path, const QString& what = QString{})
{
    QString error;
    std::optional<QByteArray> bytes = contentsOf(path, &error);
    if (!bytes)
        fail(QStringLiteral("cannot read %1%2: %3").arg(what, path, error));
    return std::move(*bytes);
}

void requireReadable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
}

[[noreturn]] void cannotWrite(const QString& path, const QString& input)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty() && canonical == QFileInfo(input).canonicalFilePath())
        fail(QStringLiteral("cannot write %1: it is the input file").arg(path));
    fail(QStringLiteral("cannot write %1").arg(path));
}

// A private folder for the intermediate files, beside `path` (on the same
// disk as the output, where the library writes its own temporary file) or,
// for an empty path, in the system's temporary folder. Removed on exit.
class WorkFolder {
public:
    explicit WorkFolder(const QString& besidePath)
        : m_folder(besidePath.isEmpty() ? QDir::tempPath() + QStringLiteral("/textdes-XXXXXX")
                                        : QFileInfo(besidePath).absolutePath() + QStringLiteral("/.textdes-XXXXXX"))
    {
        if (!m_folder.isValid())
            fail(besidePath.isEmpty() ? QStringLiteral("cannot create a temporary folder: %1").arg(m_folder.errorString())
                                      : QStringLiteral("cannot write %1").arg(besidePath));
    }

    QString file(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

private:
    QTemporaryDir m_folder;
};

// --- Keys and IVs ------------------------------------------------------------

struct Secrets {
    QString key;
    QString iv;
};

struct SecretOptions {
    const char* what;
    QCommandLineOption text;
    QCommandLineOption file;
    const char* variable;
};

// The first line of a key or IV file, its line break removed.
QString firstLine(const QByteArray& contents)
{
    QByteArray line = contents.left(contents.indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QString secret(const QCommandLineParser& parser, const SecretOptions& options)
{
    const QString what = QString::fromLatin1(options.what);
    const bool asText = parser.isSet(options.text);
    const bool asFile = parser.isSet(options.file);
    if (asText && asFile)
        usageError(QStringLiteral("give the %1 once, with --%1 or --%1-file").arg(what));

    QString value;
    if (asText)
        value = parser.value(options.text);
    else if (asFile)
        value = firstLine(readFile(parser.value(options.file), QStringLiteral("the %1 file ").arg(what)));
    else if (qEnvironmentVariableIsSet(options.variable))
        value = qEnvironmentVariable(options.variable);
    else
        usageError(QStringLiteral("no %1: give --%1-file PATH, %2 or --%1 TEXT").arg(what, QString::fromLatin1(options.variable)));

    if (value.size() < 8)
        printError(QStringLiteral("warning: the %1 has fewer than 8 characters and is extended with zero bytes").arg(what));
    return value;
}

// --- Ciphertexts -------------------------------------------------------------

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The library's decoder takes any text, counting strange characters as zero
// bits; the tool refuses what no DES ciphertext in Base64 can look like.
void checkCiphertext(const QByteArray& text)
{
    const auto notBase64 = [](const QString& why) { fail(QStringLiteral("the ciphertext is not Base64: %1").arg(why)); };
    if (text.size() % 4 != 0)
        notBase64(QStringLiteral("its length, %1, is no multiple of 4").arg(text.size()));

    const int padding = text.endsWith("==") ? 2 : text.endsWith('=') ? 1 : 0;
    const int dataEnd = text.size() - padding;
    for (int i = 0; i < dataEnd; ++i) {
        if (base64Value(text[i]) < 0)
            notBase64(QStringLiteral("character %1 is outside the Base64 alphabet").arg(i + 1));
    }
    // The bits of the last character beyond the data are zero in Base64 as
    // it is written; other bits would decode to the same bytes.
    const int unusedBits = padding == 2 ? 0x0f : padding == 1 ? 0x03 : 0;
    if (padding != 0 && (base64Value(text[dataEnd - 1]) & unusedBits) != 0)
        notBase64(QStringLiteral("its last character before \"=\" has bits set past the end"));

    const int bytes = text.size() / 4 * 3 - padding;
    if (bytes % 8 != 0)
        fail(QStringLiteral("the ciphertext is %1 bytes long, no multiple of 8").arg(bytes));
}

[[noreturn]] void badDecrypt()
{
    fail(QStringLiteral("bad decrypt: wrong key or IV, or damaged ciphertext"));
}

// Decrypts the ciphertext file into the work folder and returns the plaintext
// bytes, or nothing if they do not encrypt back to `ciphertext`: decrypting
// with a wrong key or IV, or a damaged ciphertext, gives bytes that do. The
// file operations carry bytes exactly, so this holds for any plaintext.
std::optional<QByteArray> verifiedPlaintext(DES& des, const Secrets& secrets, const QString& cipherPath,
                                            const QByteArray& ciphertext, const WorkFolder& work)
{
    const QString plainPath = work.file("plaintext");
    const QString checkPath = work.file("check");
    des.DESDecryptFile(secrets.key, secrets.iv, false, cipherPath, plainPath);
    des.DESEncryptFile(secrets.key, secrets.iv, false, plainPath, checkPath);
    const std::optional<QByteArray> plaintext = contentsOf(plainPath);
    const std::optional<QByteArray> check = contentsOf(checkPath);
    if (!plaintext || !check)
        fail(QStringLiteral("cannot write the temporary files beside %1").arg(plainPath));
    if (*check != ciphertext)
        return std::nullopt;
    return plaintext;
}

// --- Commands ----------------------------------------------------------------

QString textArgument(const QStringList& arguments)
{
    if (!arguments.isEmpty())
        return arguments.front();
    const std::optional<QString> text = decodeUtf8(readStandardInput());
    if (!text)
        fail(QStringLiteral("standard input is not UTF-8 text; encrypt-file carries any bytes"));
    return *text;
}

void encryptText(DES& des, const Secrets& secrets, const QStringList& arguments)
{
    const QString ciphertext = des.DESEncrypt(secrets.key, secrets.iv, false, textArgument(arguments));
    writeStandardOutput(ciphertext.toLatin1() + '\n');
}

void decryptText(DES& des, const Secrets& secrets, const QStringList& arguments)
{
    const QByteArray ciphertext
        = (arguments.isEmpty() ? readStandardInput() : arguments.front().toUtf8()).trimmed();
    checkCiphertext(ciphertext);

    const QString base64 = QString::fromLatin1(ciphertext);
    const QString plaintext = des.DESDecrypt(secrets.key, secrets.iv, false, base64);
    if (des.DESEncrypt(secrets.key, secrets.iv, false, plaintext) == base64) {
        writeStandardOutput(plaintext.toUtf8());
        return;
    }
    // The text replaces bytes that are not UTF-8, so the check above also
    // fails for a right key when the plaintext is not UTF-8; its exact bytes
    // tell the two apart.
    const WorkFolder work(QString{});
    const QString cipherPath = work.file("ciphertext");
    QFile cipherFile(cipherPath);
    if (!cipherFile.open(QIODevice::WriteOnly) || cipherFile.write(ciphertext) != ciphertext.size() || !cipherFile.flush())
        fail(QStringLiteral("cannot write %1").arg(cipherPath));
    cipherFile.close();
    const std::optional<QByteArray> bytes = verifiedPlaintext(des, secrets, cipherPath, ciphertext, work);
    if (!bytes)
        badDecrypt();
    if (!decodeUtf8(*bytes))
        fail(QStringLiteral("the plaintext is not UTF-8 text; decrypt-file carries any bytes"));
    writeStandardOutput(*bytes);
}

void encryptFile(DES& des, const Secrets& secrets, const QStringList& arguments)
{
    const QString in = arguments[0];
    const QString out = arguments.value(1, in);
    requireReadable(in);
    // The class reports nothing, so the tool encrypts into its own folder
    // first and then checks that the output holds exactly that ciphertext.
    const WorkFolder work(out);
    const QString expectedPath = work.file("ciphertext");
    des.DESEncryptFile(secrets.key, secrets.iv, false, in, expectedPath);
    const std::optional<QByteArray> expected = contentsOf(expectedPath);
    if (!expected)
        fail(QStringLiteral("cannot read %1").arg(in));

    des.DESEncryptFile(secrets.key, secrets.iv, false, in, out);
    if (contentsOf(out) != expected)
        cannotWrite(out, in);
}

void decryptFile(DES& des, const Secrets& secrets, const QStringList& arguments)
{
    const QString in = arguments[0];
    const std::optional<QString> out
        = arguments.size() > 1 ? std::optional<QString>(arguments[1]) : std::nullopt;
    const QByteArray ciphertext = readFile(in).trimmed();
    checkCiphertext(ciphertext);

    const WorkFolder work(out.value_or(QString{}));
    const std::optional<QByteArray> plaintext = verifiedPlaintext(des, secrets, in, ciphertext, work);
    if (!plaintext)
        badDecrypt();
    if (!out) {
        writeStandardOutput(*plaintext);
        return;
    }
    des.DESDecryptFile(secrets.key, secrets.iv, false, in, *out);
    if (contentsOf(*out) != plaintext)
        cannotWrite(*out, in);
}

const char* const description = R"(Encrypts and decrypts with DES in CBC mode, PKCS#5 padding, as Base64:
byte for byte what `openssl enc -des-cbc -a -A` and Java's DES/CBC/PKCS5Padding
give for the same key and IV bytes.

Commands:
  encrypt [TEXT]            Prints the Base64 ciphertext of TEXT, or of all of
                            standard input (UTF-8 text), and a line break.
  decrypt [CIPHERTEXT]      Prints the plaintext of CIPHERTEXT, or of standard
                            input, exactly; white space around it is ignored.
  encrypt-file IN [OUT]     Encrypts the file IN into OUT, or in place.
  decrypt-file IN [OUT]     Decrypts the file IN into OUT, or prints it.

The key and the IV are texts: a key of 8 characters is DES, one of 16 or 24
Triple-DES with two or three keys; the IV's first 8 start the chain. Shorter
ones are extended with zero bytes. Each comes from its option, its file option
(the file's first line) or the environment variable TEXTDES_KEY or TEXTDES_IV.

Exit status: 0 on success, 1 on a failure (an unreadable input, an unwritable
output, a ciphertext that is not Base64, a wrong key or IV), 2 on a usage error.)";

struct Command {
    const char* name;
    int minArguments;
    int maxArguments;
    const char* arguments;
    void (*run)(DES& des, const Secrets& secrets, const QStringList& arguments);
};

constexpr Command commands[] = {
    {"encrypt", 0, 1, "[TEXT]", encryptText},
    {"decrypt", 0, 1, "[CIPHERTEXT]", decryptText},
    {"encrypt-file", 1, 2, "IN [OUT]", encryptFile},
    {"decrypt-file", 1, 2, "IN [OUT]", decryptFile},
};

int run(const QStringList& argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QString visible = QStringLiteral(
        " Other users of this machine can read it in the process list; prefer --%1-file or %2.");
    const SecretOptions keyOptions{
        "key",
        {QStringLiteral("key"), QStringLiteral("The key as text.") + visible.arg(QStringLiteral("key"), QStringLiteral("TEXTDES_KEY")), QStringLiteral("TEXT")},
        {QStringLiteral("key-file"), QStringLiteral("The key: the first line of the file."), QStringLiteral("PATH")},
        "TEXTDES_KEY"};
    const SecretOptions ivOptions{
        "iv",
        {QStringLiteral("iv"), QStringLiteral("The IV as text.") + visible.arg(QStringLiteral("iv"), QStringLiteral("TEXTDES_IV")), QStringLiteral("TEXT")},
        {QStringLiteral("iv-file"), QStringLiteral("The IV: the first line of the file."), QStringLiteral("PATH")},
        "TEXTDES_IV"};
    parser.addOptions({keyOptions.text, keyOptions.file, ivOptions.text, ivOptions.file});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("encrypt, decrypt, encrypt-file or decrypt-file."));
    parser.addPositionalArgument(QStringLiteral("arguments"), QStringLiteral("The command's arguments."), QStringLiteral("[arguments...]"));

    if (!parser.parse(argv)) {
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        usageError(error);
    }
    if (parser.isSet(helpOption))
        parser.showHelp(Success);
    if (parser.isSet(versionOption))
        parser.showVersion();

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
    if (arguments.size() < command->minArguments || arguments.size() > command->maxArguments)
        usageError(QStringLiteral("%1 takes %2").arg(name, QString::fromLatin1(command->arguments)));

    const Secrets secrets{secret(parser, keyOptions), secret(parser, ivOptions)};
    command->run(*DES::getInstance(), secrets, arguments);
    return Success;
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef Q_OS_WIN
    // Plaintexts are printed byte for byte, without line-end translation.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("textdes"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TEXTDES_VERSION));
    try {
        return run(QCoreApplication::arguments());
    } catch (const Stop& stop) {
        printError(stop.message);
        return stop.status;
    }
}
