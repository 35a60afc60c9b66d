// SPDX-License-Identifier: MIT

#include "api/status_texts_p.h"

#include "qt/messages_p.h"

#include <textdes/status.h>

#include <QCoreApplication>
#include <QString>

namespace textdes {

// Turns a status into words for people in two steps. The first function maps each status it knows
// to a string literal in the source language. The second looks that literal up in the loaded
// translations under the context "textdes" and falls back to a numbered message when the first
// returns null. No state is shared between them, and the literals live as long as the program, so
// a caller may keep the pointer and must not free it.
const char* untranslatedStatusText(Status status)
{
    // There is no default label, so a compiler that checks switches over enums can point out an
    // enumerator added without its words here.
    switch (status) {
    case Status::Ok:
        // QT_TRANSLATE_NOOP yields the literal itself and only marks it for Qt's extraction tool,
        // which is why the function can hand out a plain pointer and leave the translating to
        // statusText.
        return QT_TRANSLATE_NOOP("textdes", "no error");
    case Status::NotBase64:
        return QT_TRANSLATE_NOOP("textdes", "the ciphertext is not Base64");
    case Status::PassphraseFormat:
        // The compiler joins the two pieces into one literal, and the joined sentence is the key a
        // translation is found by. Changing a character of it loses the existing translation until
        // the translation files are updated too.
        return QT_TRANSLATE_NOOP("textdes",
                                 "the ciphertext is OpenSSL's salted format (\"Salted__\"), "
                                 "made with a passphrase rather than a key and IV");
    case Status::NotWholeBlocks:
        return QT_TRANSLATE_NOOP("textdes", "the ciphertext is no whole number of 8-byte blocks");
    case Status::BadPadding:
        return QT_TRANSLATE_NOOP("textdes", "bad decrypt: wrong key or IV, or damaged ciphertext");
    case Status::NotUtf8:
        return QT_TRANSLATE_NOOP("textdes", "the plaintext is not UTF-8 text");
    case Status::KeyLength:
        return QT_TRANSLATE_NOOP("textdes", "the key is not 8, 16 or 24 bytes long");
    case Status::IvLength:
        return QT_TRANSLATE_NOOP("textdes", "the IV is not 8 bytes long");
    case Status::InputNotFound:
        return QT_TRANSLATE_NOOP("textdes", "the input does not exist");
    case Status::InputIsFolder:
        return QT_TRANSLATE_NOOP("textdes", "the input is a folder");
    case Status::InputNotPermitted:
        return QT_TRANSLATE_NOOP("textdes", "the input may not be read");
    case Status::InputTooLarge:
        return QT_TRANSLATE_NOOP("textdes", "the input is too large");
    case Status::InputReadError:
        return QT_TRANSLATE_NOOP("textdes", "the input could not be read");
    case Status::OutputNotWritable:
        return QT_TRANSLATE_NOOP("textdes", "the output could not be written");
    case Status::OutputIsInput:
        return QT_TRANSLATE_NOOP("textdes", "the output is the input file");
    case Status::PlaintextNotWholeBlocks:
        return QT_TRANSLATE_NOOP("textdes",
                                 "without padding, the plaintext must be a whole number of 8-byte blocks");
    case Status::NotSalted:
        return QT_TRANSLATE_NOOP("textdes",
                                 "the ciphertext does not begin with \"Salted__\" and a salt: it was not "
                                 "made with a passphrase");
    case Status::IterationCount:
        return QT_TRANSLATE_NOOP("textdes", "PBKDF2 takes 1 iteration or more");
    case Status::Cancelled:
        return QT_TRANSLATE_NOOP("textdes", "stopped before the end");
    case Status::MultipleLinks:
        return QT_TRANSLATE_NOOP("textdes",
                                 "the file has other names (hard links), which would keep its old contents");
    case Status::EmptyCiphertext:
        return QT_TRANSLATE_NOOP("textdes", "the ciphertext is empty: no encryption with padding makes that");
    case Status::DanglingLink:
        return QT_TRANSLATE_NOOP("textdes", "the output is a symbolic link to nothing");
    case Status::EncodingNotText:
        return QT_TRANSLATE_NOOP("textdes", "raw bytes are no text: a text operation takes a text encoding");
    case Status::NotHex:
        return QT_TRANSLATE_NOOP("textdes", "the ciphertext is not hex");
    case Status::SaltLength:
        return QT_TRANSLATE_NOOP("textdes", "the salt is not 8 bytes long");
    case Status::NotUtf16:
        return QT_TRANSLATE_NOOP("textdes", "the text is not valid UTF-16: it holds a lone surrogate");
    }
    // Reached by a value with no case above, such as an integer cast to Status; callers have to
    // test for this null.
    return nullptr;
}

QString statusText(Status status)
{
    // The context string must stay equal to the one in the QT_TRANSLATE_NOOP lines, or no
    // translation is found; translate then returns the source words unchanged.
    if (const char* words = untranslatedStatusText(status))
        return QCoreApplication::translate("textdes", words);
    // The number goes in after translation, so a translator can place %1 freely.
    return Messages::tr("unknown status %1").arg(static_cast<int>(status));
}

} // namespace textdes
