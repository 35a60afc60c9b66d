// SPDX-License-Identifier: MIT

#include <textdes/textdes.h>

namespace textdes {

namespace {

template <typename Result, typename List, typename One>
QList<Result> each(const List& inputs, One one)
{
    QList<Result> results;
    results.reserve(inputs.size());
    for (const auto& input : inputs)
        results.append(one(input));
    return results;
}

} // namespace

QList<TextResult> encryptTexts(const Key& key, const QStringList& plaintexts, const Options& options)
{
    return each<TextResult>(plaintexts, [&](const QString& text) { return encryptText(key, text, options); });
}

QList<TextResult> encryptByteArrays(const Key& key, const QByteArrayList& plaintexts, const Options& options)
{
    return each<TextResult>(plaintexts,
                            [&](const QByteArray& bytes) { return encryptBytes(key, bytes, options); });
}

QList<TextResult> decryptTexts(const Key& key, const QStringList& ciphertexts, const Options& options)
{
    return each<TextResult>(ciphertexts,
                            [&](const QString& text) { return decryptText(key, text, options); });
}

QList<BytesResult> decryptToByteArrays(const Key& key, const QStringList& ciphertexts, const Options& options)
{
    return each<BytesResult>(ciphertexts,
                             [&](const QString& text) { return decryptBytes(key, text, options); });
}

QList<BytesResult> decryptByteArrays(const Key& key, const QByteArrayList& ciphertexts,
                                     const Options& options)
{
    return each<BytesResult>(ciphertexts,
                             [&](const QByteArray& bytes) { return decryptFromBytes(key, bytes, options); });
}

} // namespace textdes
