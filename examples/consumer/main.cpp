// SPDX-License-Identifier: MIT
//
// Encrypts a text, prints its Base64 ciphertext, and decrypts it again with
// the DES class; then decrypts it with a wrong key through the reporting API,
// which says so.
#include <textdes/des.h>
#include <textdes/textdes.h>

#include <QString>

#include <cstdio>

int main()
{
    const QString key = QStringLiteral("8bytekey");
    const QString iv = QStringLiteral("initvect");
    const QString text = QStringLiteral("Hello");

    DES* des = DES::getInstance();
    const QString ciphertext = des->DESEncrypt(key, iv, false, text);
    const QString decrypted = des->DESDecrypt(key, iv, false, ciphertext);
    std::printf("%s -> %s -> %s\n", text.toUtf8().constData(), ciphertext.toUtf8().constData(),
                decrypted.toUtf8().constData());

    const textdes::TextResult wrong
        = textdes::decryptText(textdes::Key::fromText(QStringLiteral("wrongkey"), iv), ciphertext);
    std::printf("with a wrong key: %s\n", wrong.errorString.toUtf8().constData());

    // The ciphertext OpenSSL gives for this key, IV and text.
    return ciphertext == QStringLiteral("8SoGNgjKSVI=") && decrypted == text
            && wrong.status == textdes::Status::BadPadding
        ? 0
        : 1;
}
