// SPDX-License-Identifier: MIT
#include "commands.h"

#include "commands_p.h"
#include "failure.h"
#include "near_miss.h"

#include <optional>

namespace tool {

namespace {

// Each row holds the name, the least and the greatest number of arguments, the words a usage error
// shows for them, and the function to run. The words are not derived from the numbers, so the two
// have to be changed together: "IN [OUT]" goes with 1 and 2. An optional TEXT or CIPHERTEXT has a
// least number of 0.
constexpr Command commands[] = {
    {"encrypt", 0, 1, "[TEXT]", encryptText},
    {"decrypt", 0, 1, "[CIPHERTEXT]", decryptText},
    {"encrypt-file", 1, 2, "IN [OUT]", encryptFile},
    {"decrypt-file", 1, 2, "IN [OUT]", decryptFile},
};

} // namespace

// The reference is into the constant table, so it stays valid for the whole run and the caller
// owns nothing.
const Command& commandFor(const QString& name, int argumentCount)
{
    const Command* command = nullptr;
    for (const Command& candidate : commands) {
        // The whole name has to match, case included: "Encrypt" finds no row and goes on to the
        // suggestion below.
        if (name == QLatin1String(candidate.name))
            command = &candidate;
    }
    // usageError() does not return, and the dereferences after this block rely on that.
    if (command == nullptr) {
        // identify has no row in the table, so asking for it here ends as an unknown command; a
        // caller has to take it before. It is listed only so that a mistyped one can be suggested.
        QStringList names{QStringLiteral("identify")};
        for (const Command& candidate : commands)
            names << QString::fromLatin1(candidate.name);
        // Without a near enough name the message ends after the unknown one, since the second
        // argument is then an empty string.
        const std::optional<QString> meant = nearMiss(name, names);
        usageError(QStringLiteral("unknown command \"%1\"%2")
                       .arg(name, meant ? QStringLiteral("; did you mean %1?").arg(*meant) : QString()));
    }
    // Both bounds are allowed values. encrypt-file with 0 or 3 arguments gives "encrypt-file takes
    // IN [OUT]", while 1 and 2 pass.
    if (argumentCount < command->minArguments || argumentCount > command->maxArguments)
        usageError(QStringLiteral("%1 takes %2").arg(name, QString::fromLatin1(command->arguments)));
    return *command;
}

// The header's extern declaration gives this constant external linkage, which a const at namespace
// scope would not have by itself. As a raw string it keeps its line breaks and indentation as they
// stand here, and it ends at the first closing parenthesis followed directly by a double quote, so
// the text must not contain that pair. The text ends without a line break. Nothing in it is built
// from the table above or from the options: a new command, a changed default or another exit
// status has to be written in here by hand.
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
  encrypt --each-line, decrypt --each-line
                            Each line of standard input (or --in FILE) is a
                            text of its own: one result a line, in order,
                            with its line end; a line that fails is said
                            with its number and left empty (--out FILE).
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
