// SPDX-License-Identifier: MIT
//
// One file operation, for the fault tests to run under the shim:
//   fault_driver OPERATION IN OUT
// Exits 0 when the operation says it succeeded (the class's encryption
// says nothing, so always), 1 with the message on standard error otherwise.
#include <textdes/des.h>
#include <textdes/textdes.h>

#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const QString in = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
    const QString keyText = QStringLiteral("8bytekey");
    const QString ivText = QStringLiteral("initvect");
    const textdes::Key key = textdes::Key::fromText(keyText, ivText);
    const auto said = [](const textdes::FileResult& result) {
        if (!result)
            std::fprintf(stderr, "%s\n", result.errorString.toLocal8Bit().constData());
        return result ? 0 : 1;
    };
    const char* operation = argv[1];
    if (std::strcmp(operation, "api-encrypt") == 0)
        return said(textdes::encryptFile(key, in, out));
    if (std::strcmp(operation, "api-encrypt-in-place") == 0)
        return said(textdes::encryptFile(key, in));
    if (std::strcmp(operation, "api-decrypt") == 0)
        return said(textdes::decryptFile(key, in, out));
    if (std::strcmp(operation, "class-encrypt") == 0) {
        DES().DESEncryptFile(keyText, ivText, false, in, out);
        return 0;
    }
    if (std::strcmp(operation, "class-decrypt") == 0)
        return DES().DESDecryptFile(keyText, ivText, false, in, out).isEmpty() ? 1 : 0;
    return 2;
}
