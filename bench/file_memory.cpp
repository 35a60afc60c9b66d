// SPDX-License-Identifier: MIT
//
// Peak memory of the file operations: prepares a text file of the given size,
// or encrypts or decrypts it, and prints the peak resident memory that the
// operation added, in MiB and as a multiple of the plaintext's size; with a
// MARK in MiB, it fails when the peak passes it. Each step runs in a process
// of its own, as the peak is the process's high-water mark.
//
//   textdes_file_memory prepare|encrypt|decrypt FOLDER MIB [MARK]
#include <textdes/des.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

long peakKibibytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool prepare(const QString& path, long mebibytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // One random mebibyte, a few of its bytes changed for each next one.
    std::mt19937 random(1);
    QByteArray chunk(1 << 20, ' ');
    for (char& c : chunk)
        c = static_cast<char>(0x20 + random() % 95);
    for (long i = 0; i < mebibytes; ++i) {
        for (int j = 0; j < 16; ++j)
            chunk[static_cast<int>(random() % chunk.size())] = static_cast<char>(0x20 + random() % 95);
        if (file.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s prepare|encrypt|decrypt FOLDER MIB [MARK]\n", argv[0]);
        return 2;
    }
    const double mark = argc == 5 ? std::strtod(argv[4], nullptr) : 0.0;
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    const long mebibytes = std::strtol(argv[3], nullptr, 10);
    const QString plain = folder.filePath(QStringLiteral("plain.txt"));
    const QString cipher = folder.filePath(QStringLiteral("cipher.txt"));
    const QString decrypted = folder.filePath(QStringLiteral("decrypted.txt"));
    const QString key = QStringLiteral("8bytekey");
    const QString iv = QStringLiteral("initvect");

    if (std::strcmp(argv[1], "prepare") == 0)
        return prepare(plain, mebibytes) ? 0 : 1;

    const long before = peakKibibytes();
    DES& des = *DES::getInstance();
    if (std::strcmp(argv[1], "encrypt") == 0) {
        des.DESEncryptFile(key, iv, false, plain, cipher);
    } else if (std::strcmp(argv[1], "decrypt") == 0) {
        const QString text = des.DESDecryptFile(key, iv, false, cipher, decrypted);
        if (text.size() != mebibytes << 20)
            return 1;
    } else {
        return 2;
    }
    const double added = static_cast<double>(peakKibibytes() - before) / 1024.0;
    const bool above = mark > 0.0 && added > mark;
    std::printf("%s of a %ld MiB file: peak memory %.0f MiB above the start, %.3f times the file%s\n",
                argv[1], mebibytes, added, added / static_cast<double>(mebibytes),
                above ? "  << above the mark" : "");
    return above ? 1 : 0;
}
