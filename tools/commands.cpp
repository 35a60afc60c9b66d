// SPDX-License-Identifier: MIT
#include "commands.h"

#include "failure.h"
#include "interrupts.h"
#include "standard_streams.h"

#include <QByteArray>

#include <optional>
#include <utility>

namespace tool {

namespace {

// The library's message, where the tool can say more.
QString messageOf(const Invocation& invocation, textdes::Status status, const QString& errorString)
{
    switch (status) {
    case textdes::Status::BadPadding:
        if (!invocation.fromPassphrase)
            return errorString;
        return QStringLiteral(
                   "bad decrypt: wrong passphrase, --pbkdf2, --iter or --md other than when it was "
                   "made, or damaged ciphertext")
            + invocation.badDecryptNote;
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
    return invocation.arguments.isEmpty() || invocation.arguments.front() == QLatin1String("-");
}

void encryptText(const Invocation& invocation)
{
    QByteArray plaintext;
    if (fromStandardInput(invocation)) {
        plaintext = readStandardInput();
        if (!utf8Text(plaintext))
            fail(QStringLiteral("standard input is not UTF-8 text; encrypt-file carries any bytes"));
    } else {
        if (!invocation.line.isUtf8(invocation.arguments.front()))
            fail(QStringLiteral("the text is not UTF-8; encrypt-file carries any bytes"));
        plaintext = invocation.arguments.front().toUtf8();
    }
    const textdes::TextResult ciphertext
        = checked(invocation, textdes::encryptBytes(invocation.key, plaintext, invocation.options));
    writeStandardOutput(ciphertext.text.toLatin1() + '\n');
}

void decryptText(const Invocation& invocation)
{
    // With its size: Qt 5's fromUtf8 of a byte array alone stops at a zero byte.
    const QByteArray input = fromStandardInput(invocation) ? readStandardInput() : QByteArray();
    const QString ciphertext = fromStandardInput(invocation)
        ? QString::fromUtf8(input.constData(), input.size())
        : invocation.arguments.front();
    const textdes::TextResult plaintext
        = checked(invocation, textdes::decryptText(invocation.key, ciphertext, invocation.options));
    writeStandardOutput(plaintext.text.toUtf8());
}

void encryptFile(const Invocation& invocation)
{
    const QString in = path(invocation, 0);
    const QString out = invocation.arguments.size() > 1 ? path(invocation, 1) : in;
    textdes::FileResult result;
    {
        const InterruptsDeferred deferred(in, out);
        result = invocation.arguments.size() > 1
            ? textdes::encryptFile(invocation.key, in, out, invocation.options)
            : textdes::encryptFile(invocation.key, in, invocation.options);
    }
    checked(invocation, std::move(result));
}

void decryptFile(const Invocation& invocation)
{
    const QString in = path(invocation, 0);
    if (invocation.arguments.size() == 1) {
        writeStandardOutput(
            checked(invocation, textdes::decryptFile(invocation.key, in, invocation.options)).bytes);
        return;
    }
    const QString out = path(invocation, 1);
    textdes::FileResult result;
    {
        const InterruptsDeferred deferred(in, out);
        result = textdes::decryptFile(invocation.key, in, out, invocation.options);
    }
    checked(invocation, std::move(result));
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
    if (command == nullptr)
        usageError(QStringLiteral("unknown command \"%1\"").arg(name));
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

} // namespace tool
