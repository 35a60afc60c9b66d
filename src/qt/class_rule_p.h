// SPDX-License-Identifier: MIT

#pragma once

// The DES class's text operations: DESEncrypt's Base64 text and
// DESDecrypt's lenient reading of any text, on QStrings and on bytes, and
// its reading of a ciphertext file's text.

#include "core/memory/byte_vector.h"
#include "qt/key_text_p.h"

#include <QByteArray>
#include <QString>

namespace textdes {

// DESEncrypt and DESDecrypt on their texts as the class takes them, from the
// argument's storage to the result's with one working buffer between (see
// encryptByClassRule and decryptByClassRule). Decryption trims the text first.
QString encryptTextByClassRule(const KeyBytes& key, const KeyBytes& iv, const QString& text);
QString decryptTextByClassRule(const KeyBytes& key, const KeyBytes& iv, const QString& text);

// The steps take what they consume by value and release it once used, so a
// large file is not held more often than needed.

// The Base64 text of the ciphertext of `plaintext`, as the class makes it:
// empty for no bytes.
ByteVector encryptByClassRule(const ByteVector& key, const ByteVector& iv, ByteVector plaintext);

// The plaintext of Base64 text, as the class reads it: any text decodes (see
// base64Decode), and malformed padding loses the trailing bytes 0x00..0x08.
ByteVector decryptByClassRule(const ByteVector& key, const ByteVector& iv, ByteVector base64Text);

// A ciphertext file's text as the class reads it, as UTF-8 bytes trimmed as
// DESDecrypt trims: decoded as UTF-8 text, which drops a byte-order mark
// (and follows one for UTF-16 or UTF-32).
ByteVector ciphertextOfTextFile(QByteArray contents);

} // namespace textdes
