// SPDX-License-Identifier: MIT
#include "secrets.h"

#include "console.h"
#include "failure.h"
#include "standard_streams.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <optional>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tool {

namespace {

// Exactly one of text and bytes counts, and hex says which; the other stays empty. An absent IV
// has given false and neither filled, until keyOf puts zeros in both.
struct Secret {
    bool given = true; // false for an ECB call's absent IV
    bool hex = false;
    QString text;     // as text: the characters
    QByteArray bytes; // in hex: the bytes
};

constexpr char passphraseVariable[] = "TEXTDES_PASS";
// Caps both firstLine and descriptorLine, so that a source with no line break, such as an endless
// device, ends in an error instead of filling memory.
constexpr qint64 longestKeyFile = 64 * 1024;
// Three bytes long, and keyLine removes exactly that many; the two must stay in step.
constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

QString whatOf(SecretKind kind)
{
    return kind == SecretKind::Key ? QStringLiteral("key") : QStringLiteral("IV");
}

// A file's first line without its "\n", or all of it when it has no line
// break (then broken is false).
QByteArray firstLine(const QString& path, const QString& what, bool* broken = nullptr)
{
    QFile file(path);
    // Nothing after a call handles the failure: the code below counts on fail not returning.
    const auto cannotRead = [&](const QString& reason) {
        fail(QStringLiteral("cannot read the %1 file %2: %3").arg(what, path, reason));
    };
    if (!file.open(QIODevice::ReadOnly))
        cannotRead(file.errorString());
    QByteArray line;
    // Runs until the bytes held contain a line break or the file ends. Reading by pieces means
    // line may hold up to a piece's worth of bytes past the break, which the truncate below cuts
    // off.
    while (!line.contains('\n')) {
        const QByteArray piece = file.read(4096);
        // Has to come before the test for an empty piece: read gives an empty array both at the
        // end of the file and on an error, and an error taken for the end would pass off half a
        // line as the whole secret.
        if (file.error() != QFileDevice::NoError)
            cannotRead(file.errorString());
        if (piece.isEmpty())
            break;
        line += piece;
        if (line.size() > longestKeyFile)
            cannotRead(QStringLiteral("its first line is longer than %1 bytes").arg(longestKeyFile));
    }
    // Must be set before the truncate, which removes the line break it looks for.
    if (broken != nullptr)
        *broken = line.contains('\n');
    line.truncate(line.indexOf('\n') >= 0 ? line.indexOf('\n') : line.size());
    return line;
}

// A key or IV file's line: a trailing CR and a leading byte-order mark are
// an editor's, no part of it.
QByteArray keyLine(const QString& path, const QString& what)
{
    // firstLine takes off only the "\n", so a file saved with "\r\n" still ends in "\r" here. A
    // file holding a byte-order mark, then "abc\r\n", comes out as "abc"; one holding only the
    // mark comes out empty, which secret refuses.
    QByteArray line = firstLine(path, what);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith(byteOrderMark))
        line.remove(0, 3);
    return line;
}

// A passphrase file's line as `openssl enc -pass file:` reads it (BIO_gets,
// then the string up to its "\n"): a "\r" and a byte-order mark are kept,
// and a zero byte ends it. On Windows openssl reads the file in text mode,
// which drops the "\r" of a "\r\n".
QByteArray passphraseLine(const QString& path)
{
    bool broken = false;
    QByteArray line = firstLine(path, QStringLiteral("passphrase"), &broken);
#ifdef Q_OS_WIN
    // broken tells a "\r" that stood before a "\n" from one that is simply the file's last byte.
    // Text mode turns only the pair into "\n", so "abc\r\n" gives "abc" while "abc\r" at the end
    // of the file keeps its "\r".
    if (broken && line.endsWith('\r'))
        line.chop(1);
#endif
    // The test keeps a line without a zero byte whole, as indexOf gives -1 for it. A line that
    // starts with a zero byte becomes empty and is refused in passphraseOf.
    if (line.indexOf('\0') >= 0)
        line.truncate(line.indexOf('\0'));
    return line;
}

// A descriptor's first line as `openssl enc -pass fd:` and `-pass stdin`
// read it, up to its "\n", a zero byte ending it. Read a byte at a time, so
// that what follows stays for the command: a text after the passphrase on
// standard input.
QByteArray descriptorLine(int descriptor, const QString& what)
{
    QByteArray line;
    for (;;) {
        char c = 0;
#ifdef Q_OS_WIN
        const int got = ::_read(descriptor, &c, 1);
#else
        const ssize_t got = ::read(descriptor, &c, 1);
#endif
        // A signal can interrupt the call before it has read anything; that is no failure, and the
        // same byte is asked for again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(QStringLiteral("cannot read the passphrase from %1: %2")
                     .arg(what, QString::fromLocal8Bit(std::strerror(errno))));
        // Zero means the end of the input, and c then holds nothing read, so got is tested first.
        // The "\n" is consumed but not kept: whoever reads the descriptor next starts on the
        // following line.
        if (got == 0 || c == '\n')
            break;
        // A zero byte is kept for now and reading goes on to the line break. Stopping at it would
        // leave the rest of the passphrase's line to be taken as the command's input.
        line += c;
        if (line.size() > longestKeyFile)
            fail(QStringLiteral("cannot read the passphrase from %1: its first line is longer than %2 bytes")
                     .arg(what, QString::number(longestKeyFile)));
    }
    if (line.indexOf('\0') >= 0)
        line.truncate(line.indexOf('\0'));
    return line;
}

// What a bad decrypt with this passphrase file may come of.
QString passphraseFileNote(const QByteArray& line)
{
    // Looks at the line as passphraseLine returned it. "abc\r" is reported as holding a "\r"; with
    // a byte-order mark in front of it as well, the two are joined by "and". An ordinary line
    // gives an empty note, which adds nothing to a message.
    QStringList held;
    if (line.startsWith(byteOrderMark))
        held << QStringLiteral("a byte-order mark");
    if (line.contains('\r'))
        held << QStringLiteral("a \"\\r\"");
    if (held.isEmpty())
        return {};
    return QStringLiteral(
               "; the passphrase file's line holds %1, part of the passphrase as openssl enc -pass "
               "file: reads it too")
        .arg(held.join(QStringLiteral(" and ")));
}

// Compares with the ASCII ranges only, so digits of other scripts are refused. The callers need
// this test before QByteArray::fromHex, which skips characters that are not hex instead of
// reporting them and would give a shorter value.
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Hex as `openssl enc -K/-iv` takes it, but of exactly the length a key or
// IV has (OpenSSL pads a short one with zero bytes and cuts a long one).
QByteArray hexBytes(const QString& hex, const QString& source, const SecretOptions& options)
{
    // source is the option or variable the digits came from, so that a message names what the user
    // has to change.
    const bool isKey = options.kind == SecretKind::Key;
    const QString lengths = isKey ? QStringLiteral("8, 16 or 24 bytes (16, 32 or 48 hex digits)")
                                  : QStringLiteral("8 bytes (16 hex digits)");
    for (const QChar c : hex) {
        if (!isHexDigit(c))
            usageError(QStringLiteral("%1 takes hex digits only, 0-9 and a-f").arg(source));
    }
    const int size = hex.size() / 2;
    // The halving above rounds down, so the test for an even count is needed: 17 digits would
    // otherwise pass as 8 bytes. A key of 32 digits gives 16 and passes; the same 32 digits for an
    // IV are refused. No digits at all give 0 and are refused too.
    const bool goodSize = hex.size() % 2 == 0 && (isKey ? size == 8 || size == 16 || size == 24 : size == 8);
    if (!goodSize)
        usageError(
            QStringLiteral("%1 takes %2, not %3 digits").arg(source, lengths, QString::number(hex.size())));
    // toLatin1 loses nothing here, since the loop above let only ASCII digits through.
    return QByteArray::fromHex(hex.toLatin1());
}

// Being noreturn lets utf8Secret read its optional straight after the check. The message points to
// the hex option, which can carry bytes that are not text.
[[noreturn]] void notUtf8(const SecretOptions& options)
{
    usageError(QStringLiteral("the %1 is not UTF-8 text; give its bytes with --%2")
                   .arg(whatOf(options.kind), nameOf(options.hex)));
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
    const QString what = whatOf(options.kind);
    int given = 0;
    // Two different mistakes are told apart: one option repeated stops here by name, while
    // different options for the same secret are counted and refused below. Without the first test
    // a repeated option would count once, and one of its values would be dropped in silence.
    for (const QCommandLineOption* option : {&options.text, &options.file, &options.hex}) {
        if (parser.values(*option).size() > 1)
            usageError(QStringLiteral("--%1 is given twice").arg(nameOf(*option)));
        given += parser.isSet(*option) ? 1 : 0;
    }
    if (given > 1)
        usageError(QStringLiteral("give the %1 once: with --%2, --%3 or --%4")
                       .arg(what, nameOf(options.text), nameOf(options.file), nameOf(options.hex)));

    Secret secret;
    // Covers the values taken from the command line as text, the file's path included; what a file
    // or a variable holds is checked by utf8Secret instead.
    const auto fromArgument = [&](const QString& value) {
        if (!line.isUtf8(value))
            notUtf8(options);
        return value;
    };
    const QString variable = QString::fromLatin1(options.variable);
    const QString hexVariable = QString::fromLatin1(options.hexVariable);
    // Options are tried before the environment, so a variable that is set does not clash with an
    // option for the same secret; it is not even looked at.
    if (parser.isSet(options.text)) {
        secret.text = fromArgument(parser.value(options.text));
    } else if (parser.isSet(options.file)) {
        secret.text = utf8Secret(keyLine(fromArgument(parser.value(options.file)), what), options);
    } else if (parser.isSet(options.hex)) {
        secret.hex = true;
        secret.bytes
            = hexBytes(parser.value(options.hex), QLatin1String("--") + nameOf(options.hex), options);
    } else {
        const std::optional<QByteArray> text = environmentVariable(options.variable);
        const std::optional<QByteArray> hex = environmentVariable(options.hexVariable);
        // Neither variable has precedence over the other, so having both set is an error and not a
        // silent choice.
        if (text && hex)
            usageError(
                QStringLiteral("%1 and %2 are both set; give the %3 once").arg(variable, hexVariable, what));
        if (text) {
            secret.text = utf8Secret(*text, options);
        } else if (hex) {
            secret.hex = true;
            // fromLatin1 maps each byte to one character, so a byte that is no hex digit reaches
            // the check in hexBytes and is refused there, under the variable's name.
            secret.bytes = hexBytes(QString::fromLatin1(*hex), hexVariable, options);
        } else if (!needed) {
            // Returns at once, because the test for empty text below would refuse a secret that is
            // allowed to be absent.
            secret.given = false;
            return secret;
        } else {
            usageError(
                QStringLiteral("no %1: give --%2 PATH, %3, --%4 HEX or --%5 TEXT")
                    .arg(what, nameOf(options.file), variable, nameOf(options.hex), nameOf(options.text)));
        }
    }
    // Only text needs this: hexBytes has already refused anything but the exact lengths.
    if (!secret.hex && secret.text.isEmpty())
        usageError(QStringLiteral("the %1 is empty").arg(what));
    return secret;
}

// What the library makes of a text key or IV that is not 8, 16 or 24
// characters long, said before it is used.
void warnAboutLength(const Secret& secret, SecretKind kind)
{
    const QString what = whatOf(kind);
    // Counts UTF-16 units, as QString does, so a character outside the basic plane counts as two.
    const int length = secret.text.size();
    const bool isKey = kind == SecretKind::Key;
    if (length < 8) {
        warn(QStringLiteral("the %1 has fewer than 8 characters and is extended with zero bytes").arg(what));
        return;
    }
    // One pattern serves the branches below. A key of 12 characters is used up to its 8th, one of
    // 20 up to its 16th and one of 30 up to its 24th; an IV of 12 up to its 8th. Lengths that fit
    // exactly match no branch and pass without a word.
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
    // One such character is enough for the warning, so it is given once, however many there are.
    for (const QChar c : secret.text) {
        if (c.unicode() > 0x7F) {
            warn(QStringLiteral("the %1 has characters outside ASCII, whose bytes depend on the system's "
                                "encoding; --%2 gives its bytes exactly")
                     .arg(whatOf(options.kind), nameOf(options.hex)));
            return;
        }
    }
}

// The IV is taken by value because an absent one is filled in here, and the caller's stays as it
// was.
textdes::Key keyOf(const Secret& key, Secret iv, const KeyOptions& options)
{
    // Taking the key's form makes the comparison of forms below pass, and filling both fields
    // gives whichever of fromBytes and fromText is called its 8 units. given stays false, so the
    // warnings about an IV are left out further down.
    if (!iv.given) { // ECB: zero bytes in the form of the key, never read
        iv.hex = key.hex;
        iv.bytes = QByteArray(8, '\0');
        iv.text = QString(8, QChar(0));
    }
    if (key.hex != iv.hex)
        usageError(QStringLiteral("give the key and the IV in one form: both in hex (--key-hex, --iv-hex) or "
                                  "both as text"));
    if (key.hex)
        return textdes::Key::fromBytes(key.bytes, iv.bytes);
    warnAboutLength(key, SecretKind::Key);
    warnAboutCharacters(key, options.key);
    if (iv.given) {
        warnAboutLength(iv, SecretKind::Iv);
        warnAboutCharacters(iv, options.iv);
    }
    return textdes::Key::fromText(key.text, iv.text);
}

// How many bytes of key the library makes of a key as given.
int keySizeOf(const Secret& key)
{
    // Text is rounded down to a size DES has, in agreement with warnAboutLength: 12 characters
    // give 8, 20 give 16 and 30 give 24. Hex is already 8, 16 or 24 and comes out unchanged.
    const int size = key.hex ? key.bytes.size() : key.text.size();
    return size < 16 ? 8 : size < 24 ? 16 : 24;
}

// The passphrase's bytes as given, like `openssl enc -pass`: an argument's
// UTF-8, a file's or a descriptor's first line or a variable's value, byte
// for byte.
QByteArray passphraseOf(const QCommandLineParser& parser, const CommandLine& line,
                        const PassphraseOptions& options)
{
    // Counts values and not just options, so "--pass a --pass b" makes 2 and is refused.
    // --pass-stdin takes no value, hence the minimum of 1 for an option that is set.
    int given = 0;
    for (const QCommandLineOption* option :
         {&options.text, &options.file, &options.descriptor, &options.standardInput})
        given += parser.isSet(*option) ? std::max(1, static_cast<int>(parser.values(*option).size())) : 0;
    if (given > 1)
        usageError(QStringLiteral("give the passphrase once: with --%1, --%2, --%3, %4 or --%5")
                       .arg(nameOf(options.file), nameOf(options.descriptor), nameOf(options.standardInput),
                            QLatin1String(passphraseVariable), nameOf(options.text)));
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
        passphrase = passphraseLine(path);
    } else if (parser.isSet(options.descriptor)) {
        const QString value = parser.value(options.descriptor);
        bool ok = false;
        // ok turns false for text that is no number and for one too large for an int; a negative
        // number converts well and needs its own test.
        const int descriptor = value.toInt(&ok);
        if (!ok || descriptor < 0)
            usageError(QStringLiteral("--%1 takes a descriptor's number, 0 or more, not \"%2\"")
                           .arg(nameOf(options.descriptor), value));
        passphrase = descriptorLine(descriptor, QStringLiteral("descriptor %1").arg(descriptor));
    } else if (parser.isSet(options.standardInput)) {
        // No read has been tried at this point, so errno says nothing useful and the error is
        // named by hand.
        if (standardInputClosed())
            fail(QStringLiteral("cannot read the passphrase from standard input: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(EBADF))));
        passphrase = descriptorLine(0, QStringLiteral("standard input"));
    } else {
        // An unset variable becomes an empty passphrase and meets the same refusal as a set but
        // empty one.
        passphrase = environmentVariable(passphraseVariable).value_or(QByteArray());
    }
    // One check for all the sources: an empty argument, a blank first line, and a line that starts
    // with a zero byte.
    if (passphrase.isEmpty())
        usageError(QStringLiteral("the passphrase is empty"));
    return passphrase;
}

// Where nothing gives a key or a passphrase: one typed on the terminal, as
// openssl enc asks for it, twice to encrypt; nothing without a terminal.
std::optional<QByteArray> typedPassphrase(bool encrypting)
{
    const std::optional<QByteArray> typed
        = readHiddenLine(encrypting ? QStringLiteral("enter the passphrase to encrypt with: ")
                                    : QStringLiteral("enter the passphrase to decrypt with: "));
    // Not an error here, since the callers differ: givenKey goes on to look for a key and fails
    // there, and givenMaterial reports it at once.
    if (!typed)
        return std::nullopt;
    if (typed->isEmpty())
        usageError(QStringLiteral("the passphrase is empty"));
    // A slip made when encrypting would give output that nobody can decrypt, so the passphrase is
    // asked for again. When decrypting, the ciphertext stays and another try costs nothing.
    if (encrypting) {
        const std::optional<QByteArray> again
            = readHiddenLine(QStringLiteral("Verifying - enter the passphrase again: "));
        // A second prompt that gives nothing counts as a difference too.
        if (!again || *again != *typed)
            fail(QStringLiteral("the two passphrases typed differ; nothing was encrypted"));
    }
    return typed;
}

textdes::PassphraseOptions derivationOf(const QCommandLineParser& parser, const PassphraseOptions& options,
                                        bool encrypting)
{
    // Starts from the library's defaults; what the user did not give is left alone, apart from
    // salted, which is set on every call.
    textdes::PassphraseOptions derivation;
    const std::optional<QString> iterations = single(parser, options.iterations);
    if (iterations) {
        bool ok = false;
        // toInt gives 0 on failure, but ok is tested as well so that the rule does not hang on
        // that.
        derivation.iterations = iterations->toInt(&ok);
        if (!ok || derivation.iterations < 1)
            usageError(
                QStringLiteral("--iter takes a whole number of 1 or more, not \"%1\"").arg(*iterations));
    }
    const std::optional<QString> digest = single(parser, options.digest);
    if (digest)
        derivation.digest
            = oneOf(*digest, options.digest, {"sha1", "sha224", "sha256", "sha384", "sha512", "md5"},
                    {textdes::Digest::Sha1, textdes::Digest::Sha224, textdes::Digest::Sha256,
                     textdes::Digest::Sha384, textdes::Digest::Sha512, textdes::Digest::Md5});
    if (const std::optional<QString> salt = single(parser, options.salt)) {
        if (parser.isSet(options.noSalt))
            usageError(QStringLiteral("give --salt or --nosalt, not both"));
        const QString name = QLatin1String("--") + nameOf(options.salt);
        // The digits are checked before the count, so "xyz" is reported for its characters and not
        // for its length.
        for (const QChar c : *salt) {
            if (!isHexDigit(c))
                usageError(QStringLiteral("%1 takes hex digits only, 0-9 and a-f").arg(name));
        }
        if (salt->size() != 16)
            usageError(QStringLiteral("%1 takes 8 bytes (16 hex digits), not %2 digits")
                           .arg(name, QString::number(salt->size())));
        derivation.salt = QByteArray::fromHex(salt->toLatin1());
        // The salt is still checked and stored when decrypting; the user is only told that it has
        // no effect.
        if (!encrypting)
            warn(QStringLiteral("--salt is not read when decrypting: the salt is the ciphertext's own"));
    }
    derivation.salted = !parser.isSet(options.noSalt);
    // As with openssl enc: -iter implies -pbkdf2, and -md alone is the older derivation.
    if (digest && !iterations && !parser.isSet(options.pbkdf2)) {
        derivation.derivation = textdes::Derivation::BytesToKey;
        if (encrypting)
            warn(QStringLiteral("--md without --pbkdf2 derives the key with EVP_BytesToKey, one hash of the "
                                "passphrase that is quick to search: only for peers that need it"));
    }
    return derivation;
}

SecretOptions secretOptions(SecretKind kind, const QString& name, const char* variable,
                            const char* hexVariable)
{
    const QString what = whatOf(kind);
    const QString visible = QStringLiteral(" Other users of this machine can read it in the process list; "
                                           "prefer --%1-file or %2.")
                                .arg(name, QString::fromLatin1(variable));
    // The values go into SecretOptions by position. For the name "key" this gives --key,
    // --key-file and --key-hex.
    return {kind,
            {name, QStringLiteral("The %1 as text.").arg(what) + visible, QStringLiteral("TEXT")},
            {name + QStringLiteral("-file"),
             QStringLiteral("The %1 as text: the file's first line.").arg(what), QStringLiteral("PATH")},
            {name + QStringLiteral("-hex"), QStringLiteral("The %1's bytes in hex.").arg(what),
             QStringLiteral("HEX")},
            variable,
            hexVariable};
}

} // namespace

QList<QCommandLineOption> KeyOptions::all() const
{
    // Nothing ties this list to keyOptions: an option added there has to be added here by hand as
    // well.
    return {key.text,
            key.file,
            key.hex,
            iv.text,
            iv.file,
            iv.hex,
            passphrase.text,
            passphrase.file,
            passphrase.descriptor,
            passphrase.standardInput,
            passphrase.pbkdf2,
            passphrase.iterations,
            passphrase.digest,
            passphrase.salt,
            passphrase.noSalt};
}

KeyOptions keyOptions()
{
    // Filled by position, and the passphrase's members are all of one type, so two entries in the
    // wrong order would still compile and swap their meanings. Entries without a value name, such
    // as --pbkdf2, are plain switches.
    return {secretOptions(SecretKind::Key, QStringLiteral("key"), "TEXTDES_KEY", "TEXTDES_KEY_HEX"),
            secretOptions(SecretKind::Iv, QStringLiteral("iv"), "TEXTDES_IV", "TEXTDES_IV_HEX"),
            {{QStringLiteral("pass"),
              QStringLiteral("The passphrase. Other users of this machine can read it in the process list; "
                             "prefer --pass-file or TEXTDES_PASS."),
              QStringLiteral("TEXT")},
             {QStringLiteral("pass-file"),
              QStringLiteral("The passphrase: the file's first line, as openssl enc -pass file: reads it."),
              QStringLiteral("PATH")},
             {QStringLiteral("pass-fd"),
              QStringLiteral("The passphrase: the first line read from descriptor N, as openssl enc -pass "
                             "fd:N reads it."),
              QStringLiteral("N")},
             {QStringLiteral("pass-stdin"),
              QStringLiteral("The passphrase: the first line of standard input, as openssl enc -pass stdin "
                             "reads it; the rest is the command's input.")},
             {QStringLiteral("pbkdf2"),
              QStringLiteral("Derive the key and IV by PBKDF2, as openssl enc -pbkdf2 (the default).")},
             {QStringLiteral("iter"), QStringLiteral("PBKDF2's iterations, 10000 by default."),
              QStringLiteral("N")},
             {QStringLiteral("md"),
              QStringLiteral("The digest: sha1, sha224, sha256 (the default), sha384, sha512 or md5. Without "
                             "--pbkdf2 or --iter, OpenSSL's older EVP_BytesToKey, for files made without "
                             "-pbkdf2."),
              QStringLiteral("DIGEST")},
             {QStringLiteral("salt"),
              QStringLiteral("The salt, 8 bytes in hex, rather than a fresh one: output that can be "
                             "reproduced, as openssl enc -S."),
              QStringLiteral("HEX")},
             {QStringLiteral("nosalt"),
              QStringLiteral("No salt and no Salted__ header, the older form of openssl enc -nosalt.")}}};
}

GivenKey givenKey(const QCommandLineParser& parser, const CommandLine& line, const KeyOptions& options,
                  const Choice& choice, bool encrypting)
{
    const auto anySet = [&](std::initializer_list<const QCommandLineOption*> list) {
        return std::any_of(list.begin(), list.end(),
                           [&](const QCommandLineOption* option) { return parser.isSet(*option); });
    };
    const SecretOptions& key = options.key;
    const SecretOptions& iv = options.iv;
    const PassphraseOptions& passphrase = options.passphrase;
    // The IV's options count as well, so --iv together with --pass is refused, though no key was
    // given.
    const bool keyGiven = anySet({&key.text, &key.file, &key.hex, &iv.text, &iv.file, &iv.hex});
    const bool passphraseGiven
        = anySet({&passphrase.text, &passphrase.file, &passphrase.descriptor, &passphrase.standardInput});
    if (keyGiven && passphraseGiven)
        usageError(QStringLiteral("give a key and IV or a passphrase, not both"));
    // An option wins over the environment, where a passphrase and any of the
    // key's or the IV's variables are refused together.
    const char* const keyVariables[] = {key.variable, key.hexVariable, iv.variable, iv.hexVariable};
    // Keeps the position and not just a yes or no, so that the message below can name the variable
    // that clashes.
    const char* const* keyVariable
        = std::find_if(std::begin(keyVariables), std::end(keyVariables),
                       [](const char* name) { return qEnvironmentVariableIsSet(name); });
    const bool keyVariableSet = keyVariable != std::end(keyVariables);
    bool fromPassphrase = passphraseGiven;
    // Looked at only when no option names a source. With TEXTDES_PASS set and --key-hex given, the
    // key is used and the variable is ignored.
    if (!keyGiven && !passphraseGiven && qEnvironmentVariableIsSet(passphraseVariable)) {
        if (keyVariableSet)
            usageError(QStringLiteral("%1 and %2 are both set; give a key and IV or a passphrase")
                           .arg(QLatin1String(passphraseVariable), QLatin1String(*keyVariable)));
        fromPassphrase = true;
    }
    // The user is asked only when neither an option nor a variable gives anything. A lone IV
    // variable is enough to prevent it, and then the missing key is reported by secret.
    const bool askable = !keyGiven && !fromPassphrase && !keyVariableSet;

    if (fromPassphrase || askable) {
        // Worked out before the passphrase is fetched, so a bad --iter or --salt is reported
        // before the user types anything or standard input is read.
        const textdes::PassphraseOptions derivation = derivationOf(parser, passphrase, encrypting);
        const std::optional<QByteArray> given
            = askable ? typedPassphrase(encrypting) : passphraseOf(parser, line, passphrase);
        // Empty only when the user was to be asked and there was no terminal; passphraseOf either
        // returns a passphrase or stops.
        if (given) {
            const QByteArray& bytes = *given;
            const QString note = parser.isSet(passphrase.file) ? passphraseFileNote(bytes) : QString();
            // Without a cipher that fixes the key's size, 8 bytes are derived. The passphrase and
            // its derivation are returned beside the key they made.
            return {textdes::Key::fromPassphrase(bytes, choice.keySize.value_or(8), derivation), true, note,
                    bytes, derivation};
        }
    }
    // Reached only when no passphrase is in use, where these options would change nothing;
    // refusing them keeps the user from believing that they did.
    if (anySet({&passphrase.pbkdf2, &passphrase.iterations, &passphrase.digest, &passphrase.salt,
                &passphrase.noSalt}))
        usageError(
            QStringLiteral("--pbkdf2, --iter, --md, --salt and --nosalt derive a key from a passphrase: "
                           "give one with --pass-file, --pass-fd, --pass-stdin, %1 or --pass")
                .arg(QLatin1String(passphraseVariable)));
    const bool ecb = choice.options.mode == textdes::Mode::ECB;
    // With no source at all, and no terminal to ask on, this call ends in the "no key" error.
    const Secret keySecret = secret(parser, line, key);
    const Secret ivSecret = secret(parser, line, iv, !ecb);
    // Compares with the size the key really gives: 20 characters of text count as 16 bytes and do
    // not fit a cipher that needs 24.
    if (choice.keySize && *choice.keySize != keySizeOf(keySecret))
        usageError(
            QStringLiteral("--cipher %1 takes a key of %2 bytes, and this one gives %3")
                .arg(choice.cipher, QString::number(*choice.keySize), QString::number(keySizeOf(keySecret))));
    // Only options lead to this warning; an IV variable left in the environment passes without
    // one.
    if (ecb && anySet({&iv.text, &iv.file, &iv.hex}))
        warn(QStringLiteral("ECB uses no IV; the IV given is not read"));
    return {keyOf(keySecret, ivSecret, options), false, {}, {}, {}};
}

// Resolves the sources much as givenKey does, but returns the raw bytes and their form instead of
// a finished Key, and takes no cipher or mode.
GivenMaterial givenMaterial(const QCommandLineParser& parser, const CommandLine& line,
                            const KeyOptions& options)
{
    const PassphraseOptions& passphrase = options.passphrase;
    const auto anySet = [&](std::initializer_list<const QCommandLineOption*> list) {
        return std::any_of(list.begin(), list.end(),
                           [&](const QCommandLineOption* option) { return parser.isSet(*option); });
    };
    if (anySet({&passphrase.pbkdf2, &passphrase.iterations, &passphrase.digest, &passphrase.salt,
                &passphrase.noSalt}))
        usageError(QStringLiteral("identify tries the derivations itself: give no --pbkdf2, --iter, --md, "
                                  "--salt or --nosalt"));
    const SecretOptions& key = options.key;
    const SecretOptions& iv = options.iv;
    const bool keyGiven = anySet({&key.text, &key.file, &key.hex, &iv.text, &iv.file, &iv.hex});
    const bool passphraseGiven
        = anySet({&passphrase.text, &passphrase.file, &passphrase.descriptor, &passphrase.standardInput});
    if (keyGiven && passphraseGiven)
        usageError(QStringLiteral("give a key and IV or a passphrase, not both"));
    const bool keyVariableSet = qEnvironmentVariableIsSet(key.variable)
        || qEnvironmentVariableIsSet(key.hexVariable) || qEnvironmentVariableIsSet(iv.variable)
        || qEnvironmentVariableIsSet(iv.hexVariable);
    GivenMaterial material;
    // The variable counts only when no key or IV comes from an option or a variable.
    if (passphraseGiven || (!keyGiven && !keyVariableSet && qEnvironmentVariableIsSet(passphraseVariable))) {
        material.passphrase = passphraseOf(parser, line, passphrase);
        return material;
    }
    if (!keyGiven && !keyVariableSet) {
        // False because nothing is encrypted here: the passphrase is asked for once, without the
        // repeat.
        material.passphrase = typedPassphrase(false);
        if (!material.passphrase)
            usageError(QStringLiteral("no key: give --key-hex HEX, --key TEXT, TEXTDES_KEY or a passphrase"));
        return material;
    }
    const Secret keySecret = secret(parser, line, key);
    // Not needed whatever the mode, as none is known here; an absent IV leaves material.iv and
    // ivIsText untouched.
    const Secret ivSecret = secret(parser, line, iv, false);
    material.keyIsText = !keySecret.hex;
    // Text is turned into its UTF-8 bytes, and keyIsText keeps the form it was given in, which the
    // bytes alone no longer show. Key and IV are handled separately, so one may be hex and the
    // other text, which keyOf would refuse.
    material.key = keySecret.hex ? keySecret.bytes : keySecret.text.toUtf8();
    if (ivSecret.given) {
        material.ivIsText = !ivSecret.hex;
        material.iv = ivSecret.hex ? ivSecret.bytes : ivSecret.text.toUtf8();
    }
    return material;
}

} // namespace tool
