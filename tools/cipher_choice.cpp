// SPDX-License-Identifier: MIT
#include "cipher_choice.h"

#include "command_line.h"
#include "failure.h"

namespace tool {

namespace {

// OpenSSL's names: the mode, and the key length a passphrase is derived for.
struct CipherName {
    const char* name;
    textdes::Mode mode;
    int keySize;
};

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

} // namespace

ModeOptions modeOptions()
{
    return {{QStringLiteral("cipher"),
             QStringLiteral("OpenSSL's cipher name: des-cbc, des-ecb, des-ede-cbc, des-ede, des-ede3-cbc or "
                            "des-ede3. Sets the mode, and with a passphrase the key length."),
             QStringLiteral("NAME")},
            {QStringLiteral("mode"), QStringLiteral("The chaining mode: cbc (the default) or ecb."),
             QStringLiteral("MODE")},
            {QStringLiteral("padding"),
             QStringLiteral("The padding: pkcs5 (the default), zero, bit (0x80 then zero bytes) or none "
                            "(openssl's -nopad: whole 8-byte blocks only)."),
             QStringLiteral("PADDING")}};
}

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
        choice.cipher = *name;
        cipherMode = found->mode;
        choice.options.mode = found->mode;
    }
    if (const std::optional<QString> mode = single(parser, options.mode)) {
        choice.options.mode
            = oneOf(*mode, options.mode, {"cbc", "ecb"}, {textdes::Mode::CBC, textdes::Mode::ECB});
        if (cipherMode && *cipherMode != choice.options.mode)
            usageError(QStringLiteral("--cipher %1 and --mode %2 disagree").arg(choice.cipher, *mode));
    }
    if (const std::optional<QString> padding = single(parser, options.padding))
        choice.options.padding = oneOf(
            *padding, options.padding, {"pkcs5", "zero", "bit", "none"},
            {textdes::Padding::PKCS5, textdes::Padding::Zero, textdes::Padding::Bit, textdes::Padding::None});
    return choice;
}

} // namespace tool
