// SPDX-License-Identifier: MIT
#include "cipher_choice.h"

#include "command_line.h"
#include "failure.h"

namespace tool {

namespace {

// The cipher a name names, among the names written out and their aliases.
const textdes::CipherSpelling* cipherNamed(const QString& name)
{
    // The lambda is generic so that it can search both tables whatever the type of each. It loops
    // by reference because the pointer it returns must point into the table itself, not at a copy
    // that ends with the loop. The comparison is case-sensitive.
    const auto among = [&](const auto& names) -> const textdes::CipherSpelling* {
        for (const textdes::CipherSpelling& cipher : names)
            if (name == QLatin1String(cipher.spelling))
                return &cipher;
        return nullptr;
    };
    // The names written out are searched before the aliases, so they win if a name stands in both.
    // Null means neither table has it, which choiceOf turns into a usage error.
    const textdes::CipherSpelling* found = among(textdes::cipherSpellings);
    return found != nullptr ? found : among(textdes::cipherAliases);
}

// "a, b and c" of the names written out.
QString knownCiphers()
{
    QStringList names;
    for (const textdes::CipherSpelling& cipher : textdes::cipherSpellings)
        names << QString::fromLatin1(cipher.spelling);
    // takeLast needs a non-empty list, so the table must hold at least one name. It also shortens
    // the list, leaving for the join below only the names that go before "and".
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

ModeOptions modeOptions()
{
    // The braces fill ModeOptions by position. Its members all have one type, so two entries
    // swapped here would still compile and exchange their meanings. The last two have no value
    // name, which makes them plain switches, read with isSet.
    return {{QStringLiteral("cipher"),
             QStringLiteral("OpenSSL's cipher name: des-cbc, des-ecb, des-ede-cbc, des-ede, des-ede3-cbc or "
                            "des-ede3. Sets the mode, and with a passphrase the key length."),
             QStringLiteral("NAME")},
            {QStringLiteral("mode"), QStringLiteral("The chaining mode: cbc (the default) or ecb."),
             QStringLiteral("MODE")},
            {QStringLiteral("padding"),
             QStringLiteral("The padding: pkcs5 (the default), zero, bit (0x80 then zero bytes), x923 (zero "
                            "bytes then their count), iso10126 (random bytes then their count) or none "
                            "(openssl's -nopad: whole 8-byte blocks only)."),
             QStringLiteral("PADDING")},
            {QStringLiteral("format"),
             QStringLiteral("The ciphertext's form: base64 (one line, the default), base64-lines (lines of "
                            "64, as openssl enc -a), base64url (URL-safe), hex or raw (bytes, as openssl enc "
                            "without -a)."),
             QStringLiteral("FORMAT")},
            {QStringLiteral("a"), QStringLiteral("Base64 in lines of 64 characters, as openssl enc -a.")},
            {QStringLiteral("A"), QStringLiteral("With -a, Base64 on one line, as openssl enc -a -A.")}};
}

// Options not given leave the defaults of textdes::Options in place. A contradiction between two
// options ends in a usage error instead of one silently overriding the other.
Choice choiceOf(const QCommandLineParser& parser, const ModeOptions& options)
{
    Choice choice;
    std::optional<textdes::Mode> cipherMode;
    if (const std::optional<QString> name = single(parser, options.cipher)) {
        const textdes::CipherSpelling* found = cipherNamed(*name);
        // The lines below dereference found, so they rely on usageError not returning.
        if (found == nullptr)
            usageError(QStringLiteral("unknown cipher \"%1\": textdes knows %2").arg(*name, knownCiphers()));
        choice.keySize = found->keySize;
        choice.cipher = *name;
        cipherMode = found->mode;
        choice.options.mode = found->mode;
    }
    if (const std::optional<QString> mode = single(parser, options.mode)) {
        choice.options.mode = oneOf(*mode, options.mode, textdes::modeSpellings);
        // cipherMode still holds the cipher's own mode after --mode has overwritten the choice:
        // des-ecb with --mode cbc is refused, des-cbc with --mode cbc passes.
        if (cipherMode && *cipherMode != choice.options.mode)
            usageError(QStringLiteral("--cipher %1 and --mode %2 disagree").arg(choice.cipher, *mode));
    }
    if (const std::optional<QString> padding = single(parser, options.padding))
        choice.options.padding = oneOf(*padding, options.padding, textdes::paddingSpellings);
    const std::optional<QString> format = single(parser, options.format);
    if (format)
        choice.options.encoding = oneOf(*format, options.format, textdes::encodingSpellings);
    // As openssl enc: -a is Base64 in lines, and -A makes it one line.
    if (parser.isSet(options.base64) || parser.isSet(options.oneLine)) {
        // -a alone gives lines; -A gives one line, with or without -a.
        const textdes::Encoding base64 = parser.isSet(options.base64) && !parser.isSet(options.oneLine)
            ? textdes::Encoding::Base64Lines
            : textdes::Encoding::Base64;
        // Without --format the encoding is only the default, which must not count as a
        // disagreement. With it, base64-lines and -a agree, while base64 and -a do not unless -A
        // is there too.
        if (format && choice.options.encoding != base64)
            usageError(QStringLiteral("--format %1 and %2 disagree")
                           .arg(*format,
                                parser.isSet(options.oneLine) ? QStringLiteral("-A") : QStringLiteral("-a")));
        choice.options.encoding = base64;
    }
    return choice;
}

} // namespace tool
