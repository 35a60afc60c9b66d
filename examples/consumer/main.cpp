// Encrypts a text, prints its Base64 ciphertext, and decrypts it again.
#include <textdes/des.h>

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
    // The ciphertext OpenSSL gives for this key, IV and text.
    return ciphertext == QStringLiteral("8SoGNgjKSVI=") && decrypted == text ? 0 : 1;
}
