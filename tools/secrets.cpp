// SPDX-License-Identifier: MIT
#include "secrets.h"

#include "failure.h"
#include "secret_checks.h"
#include "secret_sources.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace tool {

// Turns options, environment variables or terminal input into a key for the library, or into the
// raw key, IV or passphrase for a caller that tries derivations itself. keyOptions builds the
// options, which the parser must know before givenKey or givenMaterial asks which are set. Both
// first choose between a key with its IV and a passphrase, looking at options before the
// environment, and prompt when nothing is given. Reading is left to secretOf, passphraseOf and
// typedPassphrase; givenKey then applies derivationOf's settings to a passphrase, or keyOf's
// checks to a key and IV. Conflicts end in a usage error, which does not return.
QString whatOf(SecretKind kind)
{
    return kind == SecretKind::Key ? QStringLiteral("key") : QStringLiteral("IV");
}

namespace {

// The IV is taken by value so that an absent one can be filled in here. It gets both bytes and
// text, and the key's form, so that it passes the form check and suits either library call below.
textdes::Key keyOf(const Secret& key, Secret iv, const KeyOptions& options)
{
    if (!iv.given) { // ECB: zero bytes in the form of the key, never read
        iv.hex = key.hex;
        iv.bytes = QByteArray(ivSize, '\0');
        iv.text = QString(ivSize, QChar(0));
    }
    if (key.hex != iv.hex)
        usageError(QStringLiteral("give the key and the IV in one form: both in hex (--key-hex, --iv-hex) or "
                                  "both as text"));
    // Hex needs no warnings about length or encoding: hexBytes has already refused a wrong length,
    // and the bytes are used as they are.
    if (key.hex)
        return textdes::Key::fromBytes(key.bytes, iv.bytes);
    warnAboutLength(key.text, SecretKind::Key);
    warnAboutCharacters(key.text, options.key);
    // An IV filled in above is not the user's, so nothing is said of its zero characters.
    if (iv.given) {
        warnAboutLength(iv.text, SecretKind::Iv);
        warnAboutCharacters(iv.text, options.iv);
    }
    return textdes::Key::fromText(key.text, iv.text);
}

// How many bytes of key the library makes of a key as given.
int keySizeOf(const Secret& key)
{
    // A text key counts as what the library makes of it, not as typed: 20 characters give 16 and 5
    // give 8. A hex key's size was accepted when it was read.
    return key.hex ? int(key.bytes.size()) : textKeySize(key.text.size());
}

textdes::PassphraseOptions derivationOf(const QCommandLineParser& parser, const PassphraseOptions& options,
                                        bool encrypting)
{
    // What no option names keeps the library's own default.
    textdes::PassphraseOptions derivation;
    const std::optional<QString> iterations = single(parser, options.iterations);
    if (iterations) {
        bool ok = false;
        derivation.iterations = iterations->toInt(&ok);
        // toInt also fails on a number that does not fit an int, so 3000000000 is refused just as
        // 0 and "ten" are.
        if (!ok || derivation.iterations < 1)
            usageError(
                QStringLiteral("--iter takes a whole number of 1 or more, not \"%1\"").arg(*iterations));
    }
    const std::optional<QString> digest = single(parser, options.digest);
    if (digest)
        derivation.digest = oneOf(*digest, options.digest, textdes::digestSpellings);
    if (const std::optional<QString> salt = single(parser, options.salt)) {
        if (parser.isSet(options.noSalt))
            usageError(QStringLiteral("give --salt or --nosalt, not both"));
        const QString name = QLatin1String("--") + nameOf(options.salt);
        // The digits are checked before the count, since 16 characters with a stray one among them
        // would pass the count, and fromHex would skip the stray one and give another salt.
        for (const QChar c : *salt) {
            if (!isHexDigit(c))
                usageError(QStringLiteral("%1 takes hex digits only, 0-9 and a-f").arg(name));
        }
        if (salt->size() != 16)
            usageError(QStringLiteral("%1 takes 8 bytes (16 hex digits), not %2 digits")
                           .arg(name, QString::number(salt->size())));
        derivation.salt = QByteArray::fromHex(salt->toLatin1());
        // The salt has been checked by now, so a malformed one is an error when decrypting too,
        // and only a well-formed one gets by with a warning.
        if (!encrypting)
            warn(QStringLiteral("--salt is not read when decrypting: the salt is the ciphertext's own"));
    }
    derivation.salted = !parser.isSet(options.noSalt);
    // As with openssl enc: -iter implies -pbkdf2, and -md alone is the older derivation.
    if (digest && !iterations && !parser.isSet(options.pbkdf2)) {
        // So --md sha256 alone lands here, while --md sha256 --iter 10000 or --md sha256 --pbkdf2
        // leaves the derivation at its default.
        derivation.derivation = textdes::Derivation::BytesToKey;
        // Nothing is said when decrypting, where the derivation has to be the one the ciphertext
        // was made with.
        if (encrypting)
            warn(QStringLiteral("--md without --pbkdf2 derives the key with EVP_BytesToKey, one hash of the "
                                "passphrase that is quick to search: only for peers that need it"));
    }
    return derivation;
}

// The four option names grow from one stem: "key" gives --key, --key-file, --key-hex and
// --key-hex-file. The variable names are passed on as plain pointers, so they must outlive the
// options; the callers give string literals.
SecretOptions secretOptions(SecretKind kind, const QString& name, const char* variable,
                            const char* hexVariable)
{
    const QString what = whatOf(kind);
    const QString visible = QStringLiteral(" Other users of this machine can read it in the process list; "
                                           "prefer --%1-file or %2.")
                                .arg(name, QString::fromLatin1(variable));
    // The values are matched to the members by position. The four options share one type, so two
    // of them swapped would still compile and be read as each other.
    return {kind,
            {name, QStringLiteral("The %1 as text.").arg(what) + visible, QStringLiteral("TEXT")},
            {name + QStringLiteral("-file"),
             QStringLiteral("The %1 as text: the file's first line.").arg(what), QStringLiteral("PATH")},
            {name + QStringLiteral("-hex"), QStringLiteral("The %1's bytes in hex.").arg(what),
             QStringLiteral("HEX")},
            {name + QStringLiteral("-hex-file"),
             QStringLiteral("The %1's bytes in hex: all of the file, white space around it aside.").arg(what),
             QStringLiteral("PATH")},
            variable,
            hexVariable};
}

} // namespace

// Qt's parser answers only for options added to it, so a new option member belongs in this list as
// well as in keyOptions.
QList<QCommandLineOption> KeyOptions::all() const
{
    return {key.text,
            key.file,
            key.hex,
            key.hexFile,
            iv.text,
            iv.file,
            iv.hex,
            iv.hexFile,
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

// The passphrase's options are also filled in by position, and their order must follow the
// struct's. An option without a value name at its end, such as --pass-stdin, --pbkdf2 or --nosalt,
// is a plain switch.
KeyOptions keyOptions()
{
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
    // The list holds pointers, which spares a copy of each option just to ask whether it is set.
    const auto anySet = [&](std::initializer_list<const QCommandLineOption*> list) {
        return std::any_of(list.begin(), list.end(),
                           [&](const QCommandLineOption* option) { return parser.isSet(*option); });
    };
    const SecretOptions& key = options.key;
    const SecretOptions& iv = options.iv;
    const PassphraseOptions& passphrase = options.passphrase;
    // An IV option alone counts as a key being given: it rules out a passphrase and the prompt,
    // and secretOf then looks for the key itself in the environment or refuses.
    const bool keyGiven
        = anySet({&key.text, &key.file, &key.hex, &key.hexFile, &iv.text, &iv.file, &iv.hex, &iv.hexFile});
    const bool passphraseGiven
        = anySet({&passphrase.text, &passphrase.file, &passphrase.descriptor, &passphrase.standardInput});
    if (keyGiven && passphraseGiven)
        usageError(QStringLiteral("give a key and IV or a passphrase, not both"));
    // An option wins over the environment, where a passphrase and any of the
    // key's or the IV's variables are refused together.
    const char* const keyVariables[] = {key.variable, key.hexVariable, iv.variable, iv.hexVariable};
    // A variable that is set but empty counts too, so it also keeps the prompt away. The pointer
    // is kept to name the variable in the error below, and may be read only when it is not the
    // end.
    const char* const* keyVariable
        = std::find_if(std::begin(keyVariables), std::end(keyVariables),
                       [](const char* name) { return qEnvironmentVariableIsSet(name); });
    const bool keyVariableSet = keyVariable != std::end(keyVariables);
    bool fromPassphrase = passphraseGiven;
    if (!keyGiven && !passphraseGiven && qEnvironmentVariableIsSet(passphraseVariable)) {
        if (keyVariableSet)
            usageError(QStringLiteral("%1 and %2 are both set; give a key and IV or a passphrase")
                           .arg(QLatin1String(passphraseVariable), QLatin1String(*keyVariable)));
        fromPassphrase = true;
    }
    // The terminal is the last resort, asked only when no option and no variable names a key, an
    // IV or a passphrase.
    const bool askable = !keyGiven && !fromPassphrase && !keyVariableSet;

    if (fromPassphrase || askable) {
        // The derivation's options are checked before the passphrase is read, so that a bad --iter
        // or --salt is reported before anyone has to type.
        const textdes::PassphraseOptions derivation = derivationOf(parser, passphrase, encrypting);
        const std::optional<QByteArray> given
            = askable ? typedPassphrase(encrypting) : passphraseOf(parser, line, passphrase);
        // Only the prompt can come back with nothing, when there is no terminal; passphraseOf
        // returns a passphrase or ends in an error. With nothing, control goes on to the key path
        // below.
        if (given) {
            const QByteArray& bytes = *given;
            // The note is made for a file's line only, and is empty when the line holds neither a
            // byte-order mark nor a "\r".
            const QString note = parser.isSet(passphrase.file) ? passphraseFileNote(bytes) : QString();
            // Without a size fixed by the cipher the key is made 8 bytes long, a single DES key.
            // The passphrase and its derivation are returned beside the key made from them.
            return {textdes::Key::fromPassphrase(bytes, choice.keySize.value_or(8), derivation), true, note,
                    bytes, derivation};
        }
    }
    // No passphrase was found if control gets here, so these options would have nothing to act on
    // and are refused rather than ignored.
    if (anySet({&passphrase.pbkdf2, &passphrase.iterations, &passphrase.digest, &passphrase.salt,
                &passphrase.noSalt}))
        usageError(
            QStringLiteral("--pbkdf2, --iter, --md, --salt and --nosalt derive a key from a passphrase: "
                           "give one with --pass-file, --pass-fd, --pass-stdin, %1 or --pass")
                .arg(QLatin1String(passphraseVariable)));
    const bool ecb = choice.options.mode == textdes::Mode::ECB;
    // When nothing was given and there was no terminal to ask, this call ends in the usage error
    // that lists the ways to give a key.
    const Secret keySecret = secretOf(parser, line, key);
    const Secret ivSecret = secretOf(parser, line, iv, !ecb);
    // The size compared is the one the library would use, so a text key of 20 characters, which
    // counts as 16 bytes, is refused for a cipher that needs 24 rather than extended.
    if (choice.keySize && *choice.keySize != keySizeOf(keySecret))
        usageError(
            QStringLiteral("--cipher %1 takes a key of %2 bytes, and this one gives %3")
                .arg(choice.cipher, QString::number(*choice.keySize), QString::number(keySizeOf(keySecret))));
    if (ecb && anySet({&iv.text, &iv.file, &iv.hex, &iv.hexFile}))
        warn(QStringLiteral("ECB uses no IV; the IV given is not read"));
    return {keyOf(keySecret, ivSecret, options), false, {}, {}, {}};
}

// Unlike givenKey, this builds no library key: it hands back the bytes as given and whether they
// came as text, with no warnings about length or encoding. The result holds either a passphrase or
// a key with an optional IV.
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
    const bool keyGiven
        = anySet({&key.text, &key.file, &key.hex, &key.hexFile, &iv.text, &iv.file, &iv.hex, &iv.hexFile});
    const bool passphraseGiven
        = anySet({&passphrase.text, &passphrase.file, &passphrase.descriptor, &passphrase.standardInput});
    if (keyGiven && passphraseGiven)
        usageError(QStringLiteral("give a key and IV or a passphrase, not both"));
    const bool keyVariableSet = qEnvironmentVariableIsSet(key.variable)
        || qEnvironmentVariableIsSet(key.hexVariable) || qEnvironmentVariableIsSet(iv.variable)
        || qEnvironmentVariableIsSet(iv.hexVariable);
    GivenMaterial material;
    if (passphraseGiven || (!keyGiven && !keyVariableSet && qEnvironmentVariableIsSet(passphraseVariable))) {
        material.passphrase = passphraseOf(parser, line, passphrase);
        return material;
    }
    if (!keyGiven && !keyVariableSet) {
        // False asks for the passphrase once, with no second prompt to verify it, as nothing is
        // encrypted here.
        material.passphrase = typedPassphrase(false);
        if (!material.passphrase)
            usageError(QStringLiteral("no key: give --key-hex HEX, --key TEXT, TEXTDES_KEY or a passphrase"));
        return material;
    }
    const Secret keySecret = secretOf(parser, line, key);
    // The IV is not required here whatever the mode, so a missing one is no error and leaves the
    // material's IV fields at their defaults.
    const Secret ivSecret = secretOf(parser, line, iv, false);
    material.keyIsText = !keySecret.hex;
    // A text key is kept whole as UTF-8, neither cut nor extended: 20 ASCII characters stay 20
    // bytes, where keySizeOf would count 16.
    material.key = keySecret.hex ? keySecret.bytes : keySecret.text.toUtf8();
    if (ivSecret.given) {
        material.ivIsText = !ivSecret.hex;
        material.iv = ivSecret.hex ? ivSecret.bytes : ivSecret.text.toUtf8();
    }
    return material;
}

} // namespace tool
