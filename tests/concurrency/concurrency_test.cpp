// SPDX-License-Identifier: MIT
//
// The class from many threads at once: the first calls of getInstance, and a
// mixed load of text and file operations whose every result must equal the
// one computed on a single thread beforehand. Run under ThreadSanitizer too.
#include <textdes/des.h>

#include "support/qt_printing.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool underThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool underThreadSanitizer = true;
#else
constexpr bool underThreadSanitizer = false;
#endif
#else
constexpr bool underThreadSanitizer = false;
#endif

constexpr int threadCount = 16;

// Starts `count` threads running `work(index)`, released together.
template <typename Work>
void runTogether(int count, Work work)
{
    std::atomic<int> waiting{count};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            work(i);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

TEST(ConcurrencyTest, ManyThreadsCreateOneInstance)
{
    std::vector<DES*> seen(32);
    runTogether(static_cast<int>(seen.size()),
                [&](int i) { seen[static_cast<std::size_t>(i)] = DES::getInstance(); });

    EXPECT_NE(seen.front(), nullptr);
    EXPECT_EQ(std::set<DES*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(DES::getInstance(), seen.front());
}

// One thread's share of the load: its own key, IV, texts and files.
struct Workload {
    QString key;
    QString iv;
    std::vector<QString> texts;
    std::vector<QString> ciphertexts; // computed on one thread, before the load
    QString folder;
};

// From a pool without U+0000..U+0008, which decryption would take off the
// end of a text, so every text comes back whole.
QString randomText(std::mt19937& random)
{
    static const char16_t pool[] = u"abcXYZ019 .,;\u00e9\u00df\u4e2d\u0416\t\n";
    QString text;
    const int length = static_cast<int>(random() % 120);
    for (int i = 0; i < length; ++i)
        text.append(QChar(pool[random() % (sizeof pool / sizeof pool[0] - 1)]));
    return text;
}

QString randomKey(std::mt19937& random, int length)
{
    QString key;
    for (int i = 0; i < length; ++i)
        key.append(QChar(static_cast<char16_t>(u'!' + random() % 94)));
    return key;
}

bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

TEST(ConcurrencyTest, MixedLoadGivesTheSingleThreadedResults)
{
    // A few thousand calls per thread; fewer under ThreadSanitizer, which is
    // many times slower, so that the run stays within seconds there.
    const int callsPerThread = underThreadSanitizer ? 1000 : 3000;
    constexpr int textsPerThread = 24;
    constexpr int fileEvery = 25;

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    std::mt19937 random(1981);
    std::vector<Workload> loads(threadCount);
    DES reference;
    for (int t = 0; t < threadCount; ++t) {
        Workload& load = loads[static_cast<std::size_t>(t)];
        // Single DES, two-key and three-key Triple-DES keys.
        load.key = randomKey(random, t % 3 == 0 ? 8 : t % 3 == 1 ? 16 : 24);
        load.iv = randomKey(random, 8);
        for (int i = 0; i < textsPerThread; ++i) {
            load.texts.push_back(randomText(random));
            load.ciphertexts.push_back(reference.DESEncrypt(load.key, load.iv, true, load.texts.back()));
        }
        load.folder = root.filePath(QString::number(t));
        ASSERT_TRUE(QDir().mkpath(load.folder));
    }

    std::vector<int> failures(threadCount);
    runTogether(threadCount, [&](int t) {
        const Workload& load = loads[static_cast<std::size_t>(t)];
        int& failed = failures[static_cast<std::size_t>(t)];
        DES own;
        const QString plainPath = load.folder + QStringLiteral("/plain.txt");
        const QString cipherPath = load.folder + QStringLiteral("/cipher.txt");
        const QString outPath = load.folder + QStringLiteral("/out.txt");
        for (int call = 0; call < callsPerThread; ++call) {
            const std::size_t i = static_cast<std::size_t>(call) % load.texts.size();
            const QString& text = load.texts[i];
            const QString& ciphertext = load.ciphertexts[i];
            DES& des = call % 2 == 0 ? own : *DES::getInstance();
            if (call % fileEvery == 0) {
                failed += !writeFile(plainPath, text.toUtf8());
                des.DESEncryptFile(load.key, load.iv, false, plainPath, cipherPath);
                failed += readFile(cipherPath) != ciphertext.toLatin1();
                failed += des.DESDecryptFile(load.key, load.iv, false, cipherPath, outPath) != text;
                failed += readFile(outPath) != text.toUtf8();
            } else if (call % 2 == 0) {
                failed += des.DESEncrypt(load.key, load.iv, call % 4 == 0, text) != ciphertext;
            } else {
                failed += des.DESDecrypt(load.key, load.iv, call % 4 == 1, ciphertext) != text;
            }
        }
    });

    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

} // namespace
