// SPDX-License-Identifier: MIT
//
// The decryption list functions on any list of ciphertexts, good ones made
// here and damaged at a chosen byte mixed with the fuzzer's own bytes: each
// element's result, status and words are those of the one-text function, in
// any mode, padding and encoding, with the key's IV or one of each element's.
#include <textdes/textdes.h>

#include "fuzz_input.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

namespace {

QByteArray arrayOf(const textdes::ByteVector& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

template <typename Result>
bool same(const Result& a, const Result& b)
{
    return a.status == b.status && a.errorString == b.errorString;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    textdes::fuzz::FuzzInput in(data, size);
    const std::uint8_t choice = in.byte();
    const int keySize = 8 * (1 + choice % 3);
    textdes::Options options;
    options.mode = (choice & 4) != 0 ? textdes::Mode::ECB : textdes::Mode::CBC;
    options.padding = static_cast<textdes::Padding>(in.byte() % 6);
    options.encoding = static_cast<textdes::Encoding>(in.byte() % 5);
    const bool withIvs = (choice & 8) != 0 && options.mode == textdes::Mode::CBC;
    const QByteArray keyBytes
        = arrayOf(in.bytes(static_cast<std::size_t>(keySize))).leftJustified(keySize, 'k');
    const textdes::Key key = textdes::Key::fromBytes(keyBytes, QByteArray("initvect"));

    QByteArrayList ciphertexts;
    QByteArrayList ivs;
    for (int count = in.byte() % 12; count > 0; --count) {
        const std::uint8_t kind = in.byte();
        const QByteArray iv = arrayOf(in.bytes(8)).leftJustified(8, 'i');
        const textdes::Key own = withIvs ? textdes::Key::fromBytes(keyBytes, iv) : key;
        textdes::ByteVector bytes = in.bytes(in.byte() % 64);
        if ((kind & 1) != 0) {
            // A good ciphertext of the bytes, a byte of it changed or cut.
            QByteArray made = textdes::encryptToBytes(own, arrayOf(bytes), options).bytes;
            if ((kind & 2) != 0 && !made.isEmpty())
                made[(kind >> 2) % made.size()]
                    = static_cast<char>(made[(kind >> 2) % made.size()] ^ in.byte());
            if ((kind & 0x80) != 0)
                made.chop(kind % 5);
            ciphertexts.append(made);
        } else {
            ciphertexts.append(arrayOf(bytes));
        }
        ivs.append(iv);
    }

    const QVector<textdes::BytesResult> opened = withIvs
        ? textdes::decryptByteArrays(key, ciphertexts, ivs, options)
        : textdes::decryptByteArrays(key, ciphertexts, options);
    QStringList texts;
    for (const QByteArray& ciphertext : ciphertexts)
        texts.append(QString::fromLatin1(ciphertext));
    const QVector<textdes::TextResult> asTexts = withIvs ? textdes::decryptTexts(key, texts, ivs, options)
                                                         : textdes::decryptTexts(key, texts, options);
    FUZZ_CHECK(opened.size() == ciphertexts.size() && asTexts.size() == texts.size());
    for (int i = 0; i < ciphertexts.size(); ++i) {
        const textdes::Key own = withIvs ? textdes::Key::fromBytes(keyBytes, ivs[i]) : key;
        const textdes::BytesResult one = textdes::decryptFromBytes(own, ciphertexts[i], options);
        FUZZ_CHECK(same(opened[i], one) && opened[i].bytes == one.bytes);
        const textdes::TextResult oneText = textdes::decryptText(own, texts[i], options);
        FUZZ_CHECK(same(asTexts[i], oneText) && asTexts[i].text == oneText.text);
    }
    return 0;
}
