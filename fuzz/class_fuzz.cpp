// SPDX-License-Identifier: MIT
//
// The exported class and the reporting API on any key, IV and text: DESDecrypt
// and decryptBytes of anything return, encryption then decryption with the
// same key and IV gives the text back, and the two agree on the ciphertext
// of any text but the empty one.
#include <textdes/des.h>
#include <textdes/textdes.h>

#include "fuzz_input.h"

#include <QByteArray>
#include <QString>

namespace {

QString textOf(const textdes::ByteVector& bytes)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

QByteArray arrayOf(const textdes::ByteVector& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    textdes::fuzz::FuzzInput in(data, size);
    const bool flag = (in.byte() & 1) != 0;
    const textdes::ByteVector keyBytes = in.bytes(in.byte() % 40);
    const textdes::ByteVector ivBytes = in.bytes(in.byte() % 20);
    const QString key = textOf(keyBytes);
    const QString iv = textOf(ivBytes);
    const textdes::ByteVector rest = in.rest();
    const QString text = textOf(rest);
    // Also as Latin-1, which gives characters U+0080..U+00FF one per byte.
    const QString latin1
        = QString::fromLatin1(reinterpret_cast<const char*>(rest.data()), static_cast<int>(rest.size()));

    DES des;
    des.DESDecrypt(key, iv, flag, text);
    des.DESDecrypt(key, iv, flag, latin1);
    const QString ciphertext = des.DESEncrypt(key, iv, flag, text);
    FUZZ_CHECK(des.DESDecrypt(key, iv, !flag, ciphertext) == text);

    const textdes::Key apiKey = textdes::Key::fromText(key, iv);
    // Any text gives a result, and a failure says why.
    const textdes::BytesResult anyText = textdes::decryptBytes(apiKey, latin1);
    FUZZ_CHECK(anyText || !anyText.errorString.isEmpty());
    const textdes::TextResult sealed = textdes::encryptText(apiKey, text);
    FUZZ_CHECK(sealed && (text.isEmpty() || sealed.text == ciphertext));
    FUZZ_CHECK(textdes::decryptText(apiKey, sealed.text).text == text);

    // Raw keys: the wrong lengths are reported, the right ones round-trip.
    const textdes::Key raw = textdes::Key::fromBytes(arrayOf(keyBytes), arrayOf(ivBytes));
    const bool rawLengths
        = (keyBytes.size() == 8 || keyBytes.size() == 16 || keyBytes.size() == 24) && ivBytes.size() == 8;
    FUZZ_CHECK((raw.status() == textdes::Status::Ok) == rawLengths);
    const textdes::TextResult rawSealed = textdes::encryptBytes(raw, arrayOf(rest));
    FUZZ_CHECK(static_cast<bool>(rawSealed) == rawLengths);
    if (rawLengths)
        FUZZ_CHECK(textdes::decryptBytes(raw, rawSealed.text).bytes == arrayOf(rest));
    return 0;
}
