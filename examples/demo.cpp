// Encrypts a sample text, prints its Base64 ciphertext, and decrypts it again.
#include <des/des.h>

#include <QString>

#include <cstdio>

int main()
{
    const QString key = QStringLiteral("8bytekey");
    const QString iv = QStringLiteral("initvect");
    // "ü" and "ß" take two bytes each in UTF-8, so the round trip also tests the text conversion.
    const QString text = QStringLiteral("Grüße aus textdes: DES-CBC, PKCS#5, Base64.");

    DES* des = DES::getInstance();
    const QString ciphertext = des->DESEncrypt(key, iv, false, text);
    const QString decrypted = des->DESDecrypt(key, iv, false, ciphertext);

    // The temporary byte array lives until the call ends, which keeps the constData() pointer
    // valid for printf.
    std::printf("key:        %s\n", key.toUtf8().constData());
    std::printf("iv:         %s\n", iv.toUtf8().constData());
    std::printf("text:       %s\n", text.toUtf8().constData());
    std::printf("ciphertext: %s\n", ciphertext.toUtf8().constData());
    std::printf("decrypted:  %s\n", decrypted.toUtf8().constData());
    // The exit status is 0 only if the round trip gave the text back.
    return decrypted == text ? 0 : 1;
}
