// SPDX-License-Identifier: MIT

#pragma once

/// @file
/// The statuses of the reporting API (textdes.h).

#include <textdes/textdes_export.h>

#include <QString>

namespace textdes {

/// What kept an operation of the reporting API from its result. The values
/// are stable: new ones are only ever added at the end.
enum class Status {
    Ok = 0, ///< the operation gave its result
    // Ciphertexts
    NotBase64,        ///< not Base64 as RFC 4648 writes it, line breaks between characters aside
    PassphraseFormat, ///< OpenSSL's salted format ("Salted__"), made with a passphrase
    NotWholeBlocks,   ///< its bytes are no whole number of 8-byte blocks
    BadPadding,       ///< "bad decrypt": a wrong key or IV, or a damaged ciphertext
    NotUtf8,          ///< the plaintext asked for as text is not UTF-8
    // Keys given as bytes
    KeyLength, ///< not 8, 16 or 24 bytes
    IvLength,  ///< not 8 bytes, or a list of IVs that does not fit the texts (see encryptTexts)
    // Files
    InputNotFound,     ///< the input file does not exist
    InputIsFolder,     ///< the input is a folder
    InputNotPermitted, ///< the input may not be read
    InputTooLarge,     ///< a file, or a text, past what the library can hold or encode
    InputReadError,    ///< reading the input failed
    OutputNotWritable, ///< the output could not be written whole
    OutputIsInput,     ///< the output path names the input file
    // Modes, paddings and passphrases
    PlaintextNotWholeBlocks, ///< without padding, a plaintext must be whole 8-byte blocks
    NotSalted,               ///< a passphrase's ciphertext lacks OpenSSL's "Salted__" and salt
    IterationCount,          ///< a passphrase's PBKDF2 iteration count is not 1 or more
    // Files and streams
    Cancelled,       ///< stopped by the progress callback; the output is as it was
    MultipleLinks,   ///< the output (or the file encrypted in place) has other names, which would keep
                     ///< the old bytes
    EmptyCiphertext, ///< no ciphertext at all, where the padding always adds a block (a truncated file)
    DanglingLink,    ///< the output is a symbolic link to nothing, which is not written through
    // Encodings and salts
    EncodingNotText, ///< raw bytes asked for as a text, or a text operation given Encoding::Raw
    NotHex,          ///< not hex: two digits (of either case) a byte, line breaks between them aside
    SaltLength,      ///< a passphrase's salt given by the caller is not 8 bytes
    // Texts
    NotUtf16, ///< a text given as a QString holds a lone surrogate, which has no bytes of its own
};

/// The file a failed file or stream operation failed on: Input when the
/// input could not be read, Output when the output could not be written or
/// was refused (OutputNotWritable, OutputIsInput, MultipleLinks,
/// DanglingLink), None on success and when neither file is at fault: a key,
/// what the input holds (a ciphertext that is not well formed, a plaintext
/// of no whole blocks), or a stop asked for by the progress callback.
enum class Side {
    None,   ///< no file is at fault
    Input,  ///< the input could not be read
    Output, ///< the output could not be written, or was refused
};

/// The status in a few words, for a program to show; "no error" for Ok.
///
/// @code
/// const textdes::Key wrong = textdes::Key::fromText("otherkey", "initvect");
/// const textdes::TextResult opened = textdes::decryptText(wrong, "8SoGNgjKSVI=");
/// if (opened.status == textdes::Status::BadPadding) // "bad decrypt: wrong key or IV, or damaged ciphertext"
///     qWarning() << textdes::statusText(opened.status);
/// @endcode
[[nodiscard]] TEXTDES_EXPORT QString statusText(Status status);

} // namespace textdes
