// SPDX-License-Identifier: MIT

#include <textdes/status.h>

#include <QString>

namespace textdes {

QString statusText(Status status)
{
    switch (status) {
    case Status::Ok:
        return QStringLiteral("no error");
    case Status::NotBase64:
        return QStringLiteral("the ciphertext is not Base64");
    case Status::PassphraseFormat:
        return QStringLiteral("the ciphertext is OpenSSL's salted format (\"Salted__\"), "
                              "made with a passphrase rather than a key and IV");
    case Status::NotWholeBlocks:
        return QStringLiteral("the ciphertext is no whole number of 8-byte blocks");
    case Status::BadPadding:
        return QStringLiteral("bad decrypt: wrong key or IV, or damaged ciphertext");
    case Status::NotUtf8:
        return QStringLiteral("the plaintext is not UTF-8 text");
    case Status::KeyLength:
        return QStringLiteral("the key is not 8, 16 or 24 bytes long");
    case Status::IvLength:
        return QStringLiteral("the IV is not 8 bytes long");
    case Status::InputNotFound:
        return QStringLiteral("the input does not exist");
    case Status::InputIsFolder:
        return QStringLiteral("the input is a folder");
    case Status::InputNotPermitted:
        return QStringLiteral("the input may not be read");
    case Status::InputTooLarge:
        return QStringLiteral("the input is too large");
    case Status::InputReadError:
        return QStringLiteral("the input could not be read");
    case Status::OutputNotWritable:
        return QStringLiteral("the output could not be written");
    case Status::OutputIsInput:
        return QStringLiteral("the output is the input file");
    case Status::PlaintextNotWholeBlocks:
        return QStringLiteral("without padding, the plaintext must be a whole number of 8-byte blocks");
    case Status::NotSalted:
        return QStringLiteral("the ciphertext does not begin with \"Salted__\" and a salt: it was not "
                              "made with a passphrase");
    case Status::IterationCount:
        return QStringLiteral("PBKDF2 takes 1 iteration or more");
    case Status::Cancelled:
        return QStringLiteral("stopped before the end");
    case Status::MultipleLinks:
        return QStringLiteral("the file has other names (hard links), which would keep its old contents");
    case Status::EmptyCiphertext:
        return QStringLiteral("the ciphertext is empty: no encryption with padding makes that");
    case Status::DanglingLink:
        return QStringLiteral("the output is a symbolic link to nothing");
    case Status::EncodingNotText:
        return QStringLiteral("raw bytes are no text: a text operation takes a text encoding");
    case Status::NotHex:
        return QStringLiteral("the ciphertext is not hex");
    case Status::SaltLength:
        return QStringLiteral("the salt is not 8 bytes long");
    case Status::NotUtf16:
        return QStringLiteral("the text is not valid UTF-16: it holds a lone surrogate");
    }
    return QStringLiteral("unknown status %1").arg(static_cast<int>(status));
}

} // namespace textdes
