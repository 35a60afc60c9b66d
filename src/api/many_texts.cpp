// SPDX-License-Identifier: MIT

#include <textdes/textdes.h>

#include "api/conversions_p.h"
#include "api/key_access_p.h"
#include "api/results_p.h"
#include "core/cipher/padding.h"
#include "core/encoding/text_encoding.h"
#include "core/memory/byte_vector.h"
#include "qt/byte_arrays_p.h"
#include "qt/checked_batch_p.h"
#include "qt/checked_rule_p.h"
#include "qt/messages_p.h"
#include "qt/utf8_text_p.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace textdes {

namespace {

// The buffer of one desCipherChains call: long lists go in pieces of about
// this many bytes, so that the memory a call takes beyond its results does
// not grow with the list.
constexpr std::size_t pieceSize = std::size_t(4) << 20;
// Decryption gathers the blocks of all its chains into full batches, so it
// needs no more than a few batches' worth a call; a piece this small stays in
// the caches and in the heap malloc keeps, where one of 4 MiB would be mapped
// and its pages faulted anew on every call.
constexpr std::size_t decryptionPieceSize = std::size_t(256) << 10;
// An IV is as long as one DES block.
constexpr int ivSize = 8;

// The way without a batch: `one` is the single-element function, so a list gives just what
// separate calls would, in the same order.
template <typename Result, typename List, typename One>
QVector<Result> each(const List& inputs, One one)
{
    QVector<Result> results;
    results.reserve(inputs.size());
    for (const auto& input : inputs)
        results.append(one(input));
    return results;
}

template <typename Result>
QVector<Result> allFailed(qsizetype count, Status status, const QString& errorString)
{
    // One failure per element, so that results still line up with the inputs; an empty list gives
    // an empty result.
    return QVector<Result>(count, failure<Result>(status, errorString));
}

// Each element's IV: the key's for all, or the caller's one each.
struct Ivs {
    // Null where the call came without IVs; then every element starts from `keys`.
    const QByteArrayList* given = nullptr;
    // Borrowed from a KeyAccess, which must outlive this struct and the batches built from it.
    const std::uint8_t* keys = nullptr;

    // The pointer is into the caller's list and is read as 8 bytes with no length passed along, so
    // refused(i) has to be asked first.
    const std::uint8_t* at(qsizetype i) const
    {
        return given ? reinterpret_cast<const std::uint8_t*>(given->at(i).constData()) : keys;
    }
    // Why element i's IV cannot start its chain, or nothing.
    std::optional<QString> refused(qsizetype i) const
    {
        // The key's own IV passes without a look, as KeyData holds 8 bytes of it.
        if (!given || given->at(i).size() == ivSize)
            return std::nullopt;
        return Messages::tr("the IV at index %1 is %2 bytes long: give each element an IV of 8 bytes")
            .arg(i)
            .arg(given->at(i).size());
    }
};

// Why a list of IVs cannot serve `count` elements under the key and
// options, or nothing.
std::optional<QString> ivListRefused(const Key& key, const QByteArrayList& ivs, qsizetype count,
                                     const Options& options)
{
    // The key and mode are judged before the count, so the message names the real obstacle: three
    // IVs for two elements under a passphrase key speak of the passphrase, not of the number.
    if (key.isPassphrase())
        return Messages::tr("a passphrase key derives each element's IV from its salt: call the "
                            "function without IVs, or make the key with Key::fromBytes");
    // Even an empty list of IVs is refused here, since passing a list at all says that the caller
    // expects it to be read.
    if (options.mode == Mode::ECB)
        return Messages::tr("ECB reads no IV: give no IVs, or choose CBC");
    // Whole sentences, so that a translation can give each its own plural.
    if (ivs.size() == count)
        return std::nullopt;
    // A single IV is not shared out over the list: 1 IV for 3 elements is refused.
    if (ivs.size() == 1)
        return Messages::tr("1 IV for %1 elements: give one IV of 8 bytes for each element").arg(count);
    // This also takes the case of no IVs at all for one element.
    if (count == 1)
        return Messages::tr("%1 IVs for 1 element: give one IV of 8 bytes for each element").arg(ivs.size());
    return Messages::tr("%1 IVs for %2 elements: give one IV of 8 bytes for each element")
        .arg(ivs.size())
        .arg(count);
    return std::nullopt;
}

// The plaintexts waiting for the next desCipherChains call, and their
// results once it has run.
template <typename Plaintexts>
class EncryptionPieces {
public:
    // The list, the IVs and the key access are kept by reference and must live until run()
    // returns. The results are made at full length up front, so that each can be written at its
    // element's index, whether it fails early or comes out of a later batch.
    EncryptionPieces(const Plaintexts& plaintexts, const Ivs& ivs, const KeyAccess& access,
                     const Options& options)
        : m_plaintexts(plaintexts)
        , m_ivs(ivs)
        , m_access(access)
        , m_cipherOptions(cipherOptions(options))
        , m_encoding(textEncoding(options.encoding))
        , m_results(plaintexts.count())
    {
    }

    // Each element either fails at once, in its own slot, or joins the waiting ones; a failure
    // does not stop the others. Plaintexts are read into a batch in flush(). The results are moved
    // out at the end, so one object serves one run.
    QVector<TextResult> run()
    {
        for (qsizetype i = 0; i < m_plaintexts.count(); ++i) {
            // Asked before m_ivs.at(i) below hands out a pointer to 8 bytes.
            if (const std::optional<QString> refused = m_ivs.refused(i)) {
                m_results[i] = failure<TextResult>(Status::IvLength, *refused);
                continue;
            }
            if (std::optional<TextResult> refused = m_plaintexts.refused(i)) {
                m_results[i] = std::move(*refused);
                continue;
            }
            // The batch is laid out by this size before any plaintext is written, so size(i) and
            // write(i) must agree to the byte.
            const std::size_t size = m_plaintexts.size(i);
            if (const Outcome<> fits
                = checkedEncryptionFits(size, m_cipherOptions, 0, m_encoding, maximumStringSize);
                !fits.ok()) {
                // The check counts no header, as passphrase keys do not come this way, and
                // measures against a string's limit, since the result is text.
                m_results[i] = failure<TextResult>(fits);
                continue;
            }
            // m_waiting and m_messages grow together: entry j of both is the same element, and
            // message j of the batch.
            m_waiting.push_back(i);
            m_messages.push_back({size, m_ivs.at(i)});
            // The limit is tested after adding, so a piece can go past it by its last element: 3
            // MiB and then 2 MiB go as one piece of 5 MiB, and a single text of 20 MiB goes whole.
            m_waitingBytes += size;
            if (m_waitingBytes >= pieceSize)
                flush();
        }
        // What is left below the limit would otherwise keep its empty default result.
        flush();
        return std::move(m_results);
    }

private:
    void flush()
    {
        // Reached with nothing waiting when the list is empty, every element was refused, or the
        // last one filled a piece.
        if (m_waiting.empty())
            return;
        // The batch takes the sizes first and gives a place for each message, so the plaintexts
        // are written where they are enciphered, without a buffer between.
        CheckedBatch batch(CipherDirection::Encrypt, m_cipherOptions, m_messages);
        for (std::size_t j = 0; j < m_waiting.size(); ++j)
            m_plaintexts.write(m_waiting[j], batch.data(j));
        // All plaintexts must be in place by now, as the one call enciphers the chains together.
        batch.run(m_access.keyBytes.data(), m_access.keyBytes.size());
        for (std::size_t j = 0; j < m_waiting.size(); ++j) {
            // The size after the run is the ciphertext's, padding included: 5 bytes under PKCS#5
            // become 8, which Base64 writes as 12 characters.
            const std::size_t size = batch.size(j);
            const auto length = static_cast<std::size_t>(encodedSize(m_encoding, size));
            // The buffer has room for the Base64 form whatever the encoding is. It is used again
            // for the next element, so what counts is `length`, not the buffer's size.
            m_text.resize(std::max(length, static_cast<std::size_t>(base64EncodedSize(size))));
            encodeInto(m_encoding, batch.bytes(j), size, m_text.data());
            // The encoded form is ASCII, which Latin-1 reads byte for byte.
            m_results[m_waiting[j]].text
                = QString::fromLatin1(reinterpret_cast<const char*>(m_text.data()), static_cast<int>(length));
        }
        // All three go back to empty together; a list left over would pair the next piece's
        // elements with the wrong messages.
        m_waiting.clear();
        m_messages.clear();
        m_waitingBytes = 0;
    }

    const Plaintexts& m_plaintexts;
    const Ivs& m_ivs;
    const KeyAccess& m_access;
    CipherOptions m_cipherOptions;
    TextEncoding m_encoding;
    QVector<TextResult> m_results;
    // Indexes into the caller's list. They can have gaps where elements were refused, so results
    // go through m_waiting[j] and not j.
    std::vector<qsizetype> m_waiting;
    std::vector<BatchMessage> m_messages;
    // Plaintext bytes, before padding.
    std::size_t m_waitingBytes = 0;
    ByteVector m_text; // one ciphertext's encoded form at a time
};

// Plaintexts as encryptText takes them: a text's UTF-8, written straight
// into the batch, none with a lone surrogate.
struct TextPlaintexts {
    const QStringList& list;
    qsizetype count() const { return list.size(); }
    std::optional<TextResult> refused(qsizetype i) const
    {
        // EncryptionPieces asks this before size() and write(), so neither meets a text that has
        // no single UTF-8 form.
        if (const std::optional<LoneSurrogate> lone = loneSurrogate(list.at(i)))
            return failure<TextResult>(Status::NotUtf16, notUtf16Text(NamedText::Plaintext, *lone));
        return std::nullopt;
    }
    // Counted without making the UTF-8, which can be longer than the text: "é" is one character
    // and two bytes.
    std::size_t size(qsizetype i) const { return utf8Size(list.at(i)); }
    // `target` must have room for size(i) bytes; no terminator is counted in that.
    void write(qsizetype i, std::uint8_t* target) const { writeUtf8(list.at(i), target); }
};

// Plaintexts as encryptBytes takes them.
struct BytePlaintexts {
    const QByteArrayList& list;
    qsizetype count() const { return list.size(); }
    // Any bytes can be a plaintext, so nothing is refused here.
    std::optional<TextResult> refused(qsizetype) const { return std::nullopt; }
    std::size_t size(qsizetype i) const { return static_cast<std::size_t>(list.at(i).size()); }
    void write(qsizetype i, std::uint8_t* target) const
    {
        // memcpy asks for valid pointers even when it copies nothing, and an empty element may
        // have no place in the batch to point to.
        if (!list.at(i).isEmpty())
            std::memcpy(target, list.at(i).constData(), static_cast<std::size_t>(list.at(i).size()));
    }
};

// What encryptText or encryptBytes gives for each element, the batch taken
// where the key allows one: a key of bytes that can be used.
template <typename Plaintexts, typename One>
QVector<TextResult> encryptedList(const Key& key, const Plaintexts& plaintexts, const QByteArrayList* ivs,
                                  const Options& options, One one)
{
    // With an unusable key, each element's own call reports the failure in that function's words.
    // This comes before the IVs are judged, so a bad key hides a bad IV list.
    if (key.status() != Status::Ok)
        return each<TextResult>(plaintexts.list, one);
    // A list that does not fit fails every element, as there is no telling which IV belongs to
    // which.
    if (ivs)
        if (const std::optional<QString> refused = ivListRefused(key, *ivs, plaintexts.count(), options))
            return allFailed<TextResult>(plaintexts.count(), Status::IvLength, *refused);
    // A passphrase key is derived per element with that element's salt, so its elements share no
    // key for a batch. Raw is left to the single function, whose answer each element then gets.
    if (key.isPassphrase() || options.encoding == Encoding::Raw)
        return each<TextResult>(plaintexts.list, one);
    // One copy of the key and IV serves the whole list and is cleared on return. No salt is
    // passed, as this is a key of bytes.
    const KeyAccess access(key);
    const Ivs chosen{ivs, access.ivBytes.data()};
    // The temporary borrows `chosen` and `access`, which both outlive this statement.
    return EncryptionPieces<Plaintexts>(plaintexts, chosen, access, options).run();
}

// The ciphertexts waiting for the next desCipherChains call, decoded, and
// their results once it has run.
template <typename Result, typename Ciphertexts>
class DecryptionPieces {
public:
    // As in EncryptionPieces, the arguments are borrowed until run() returns and the results stand
    // ready by index.
    DecryptionPieces(const Ciphertexts& ciphertexts, const Ivs& ivs, const KeyAccess& access,
                     const Options& options)
        : m_ciphertexts(ciphertexts)
        , m_ivs(ivs)
        , m_access(access)
        , m_cipherOptions(cipherOptions(options))
        , m_encoding(textEncoding(options.encoding))
        , m_results(ciphertexts.count())
    {
    }

    // The encoded input is decoded one element at a time and gathered in m_decoded, so a text that
    // does not decode fails alone and takes no place in a batch.
    QVector<Result> run()
    {
        for (qsizetype i = 0; i < m_ciphertexts.count(); ++i) {
            // The IV is judged before the ciphertext, so an element with both wrong reports
            // IvLength.
            if (const std::optional<QString> refused = m_ivs.refused(i)) {
                m_results[i] = failure<Result>(Status::IvLength, *refused);
                continue;
            }
            // `template` is needed because m_ciphertexts has a dependent type: without it the `<`
            // would be read as a comparison.
            if (std::optional<Result> refused = m_ciphertexts.template refused<Result>(i)) {
                m_results[i] = std::move(*refused);
                continue;
            }
            const auto text = m_ciphertexts.text(i);
            // Salted::Refused, because a "Salted__" header calls for a passphrase to derive from,
            // and passphrase keys do not come this way.
            Outcome<ByteVector> decoded = decodeChecked(text.data, text.size, Salted::Refused, m_encoding);
            // The limit is on the decoded bytes, not on the longer text. Making it a failed
            // outcome lets the branch below report both kinds of failure.
            if (decoded.ok() && decoded.value.size() > maximumInputLength)
                decoded = Outcome<ByteVector>::failed(Status::InputTooLarge);
            if (!decoded.ok()) {
                m_results[i] = failure<Result>(decoded);
                continue;
            }
            // Counted after decoding, in the units of decryptionPieceSize: ciphertexts of 8 bytes
            // go 32768 to a call.
            m_waitingBytes += decoded.value.size();
            m_waiting.push_back(i);
            m_messages.push_back({decoded.value.size(), m_ivs.at(i)});
            // Copied, since `text` and `decoded` end with this turn of the loop while the batch
            // runs later.
            m_decoded.insert(m_decoded.end(), decoded.value.begin(), decoded.value.end());
            if (m_waitingBytes >= decryptionPieceSize)
                flush();
        }
        // Runs the last piece, which seldom reaches the limit by itself.
        flush();
        return std::move(m_results);
    }

private:
    void flush()
    {
        // Nothing may be waiting here, as in an empty list or one refused throughout.
        if (m_waiting.empty())
            return;
        CheckedBatch batch(CipherDirection::Decrypt, m_cipherOptions, m_messages);
        // `at` is where ciphertext j begins in m_decoded: sizes 8, 16 and 8 begin at 0, 8 and 24.
        // It must be moved on by the size of j before j itself moves.
        for (std::size_t j = 0, at = 0; j < m_waiting.size(); at += m_messages[j].size, ++j)
            std::copy_n(m_decoded.data() + at, m_messages[j].size, batch.data(j));
        batch.run(m_access.keyBytes.data(), m_access.keyBytes.size());
        for (std::size_t j = 0; j < m_waiting.size(); ++j) {
            Result& result = m_results[m_waiting[j]];
            // Each chain has its own status, so one ciphertext with bad padding leaves its
            // neighbours' plaintexts as they are.
            if (batch.status(j) != Status::Ok)
                result = failure<Result>(batch.status(j));
            else
                result = plaintextResult(reinterpret_cast<const char*>(batch.bytes(j)), batch.size(j));
        }
        // m_decoded is emptied too: the offsets of the next piece count from 0 again.
        m_waiting.clear();
        m_messages.clear();
        m_decoded.clear();
        m_waitingBytes = 0;
    }

    // What decryptText or the byte functions hand over of a plaintext.
    static Result plaintextResult(const char* bytes, std::size_t size)
    {
        // Chosen at compile time, as the two results begin with different types and the other
        // branch would not compile.
        if constexpr (std::is_same_v<Result, TextResult>) {
            // Bytes that are not UTF-8, as a wrong key often leaves, fail here instead of becoming
            // text with replaced characters.
            std::optional<QString> text = strictTextOfUtf8(bytes, size);
            if (!text)
                return failure<TextResult>(Status::NotUtf8, statusText(Status::NotUtf8));
            return {std::move(*text), Status::Ok, QString()};
        } else {
            // A copy, since the bytes belong to the batch, which ends with flush().
            return {QByteArray(bytes, static_cast<int>(size)), Status::Ok, QString()};
        }
    }

    const Ciphertexts& m_ciphertexts;
    const Ivs& m_ivs;
    const KeyAccess& m_access;
    CipherOptions m_cipherOptions;
    TextEncoding m_encoding;
    QVector<Result> m_results;
    std::vector<qsizetype> m_waiting;
    std::vector<BatchMessage> m_messages;
    // Laid out in the order of m_messages, whose sizes alone mark where one ends and the next
    // begins.
    ByteVector m_decoded; // the waiting ciphertexts, one after another
    std::size_t m_waitingBytes = 0;
};

// A ciphertext's characters as decodeChecked reads them, in `held` where
// they had to be made.
struct CiphertextText {
    // Owns the characters where `data` points into it; empty where `data` points into the caller's
    // list.
    QByteArray held;
    const char* data = nullptr;
    std::size_t size = 0;
};

// Ciphertexts as decryptBytes and decryptText take them: texts, trimmed,
// none with a lone surrogate and none under Encoding::Raw.
struct TextCiphertexts {
    const QStringList& list;
    Encoding encoding;
    qsizetype count() const { return list.size(); }
    template <typename Result>
    std::optional<Result> refused(qsizetype i) const
    {
        // Raw bytes have no text form, so every element fails before text(i) is asked for.
        if (encoding == Encoding::Raw)
            return failure<Result>(Status::EncodingNotText);
        // toUtf8() in text() would put something else in a lone surrogate's place, and the decoder
        // would then complain of the wrong thing.
        if (const std::optional<LoneSurrogate> lone = loneSurrogate(list.at(i)))
            return failure<Result>(Status::NotUtf16, notUtf16Text(NamedText::Ciphertext, *lone));
        return std::nullopt;
    }
    CiphertextText text(qsizetype i) const
    {
        // `data` is set from `held` once that is in its final form. Returning the struct moves the
        // byte array at most, which keeps its buffer, so the pointer stays good.
        CiphertextText text{list.at(i).trimmed().toUtf8()};
        text.data = text.held.constData();
        text.size = static_cast<std::size_t>(text.held.size());
        return text;
    }
};

// Ciphertexts as decryptFromBytes takes them: raw, or a text's bytes trimmed.
struct ByteCiphertexts {
    const QByteArrayList& list;
    Encoding encoding;
    qsizetype count() const { return list.size(); }
    template <typename Result>
    std::optional<Result> refused(qsizetype) const
    {
        // Whether the bytes are a ciphertext is left to decodeChecked and the batch.
        return std::nullopt;
    }
    // Trimmed as QByteArray::trimmed does it, without the copy it makes
    // of a text it trims.
    CiphertextText text(qsizetype i) const
    {
        // These point into the caller's list, which must stay unchanged while the result is in
        // use.
        const char* begin = list.at(i).constData();
        const char* end = begin + list.at(i).size();
        // Raw bytes are left whole: a first or last byte of 0x20 is ciphertext there, not a space.
        if (encoding != Encoding::Raw) {
            // The range from '\t' to '\r' is 9 to 13: tab, line feed, vertical tab, form feed and
            // carriage return.
            const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
            // " QUJD\n" has 6 bytes; begin moves to 1 and end to 5, which leaves the 4 of "QUJD".
            while (begin < end && space(*begin))
                ++begin;
            // In a text of spaces alone begin has already met end, so this stops at once and the
            // size is 0.
            while (end > begin && space(end[-1]))
                --end;
        }
        return {QByteArray(), begin, static_cast<std::size_t>(end - begin)};
    }
};

template <typename Result, typename Ciphertexts, typename One>
QVector<Result> decryptedList(const Key& key, const Ciphertexts& ciphertexts, const QByteArrayList* ivs,
                              const Options& options, One one)
{
    // As in encryptedList, an unusable key is reported by each element's own call, ahead of any
    // fault in the IVs.
    if (key.status() != Status::Ok)
        return each<Result>(ciphertexts.list, one);
    if (ivs)
        if (const std::optional<QString> refused = ivListRefused(key, *ivs, ciphertexts.count(), options))
            return allFailed<Result>(ciphertexts.count(), Status::IvLength, *refused);
    // Each ciphertext can carry a salt of its own, and so need a key of its own. Raw needs no such
    // way out here: TextCiphertexts refuses it and ByteCiphertexts takes the bytes as they are.
    if (key.isPassphrase())
        return each<Result>(ciphertexts.list, one);
    // Must stand before `chosen`, which points into it, and last until run() has returned.
    const KeyAccess access(key);
    const Ivs chosen{ivs, access.ivBytes.data()};
    return DecryptionPieces<Result, Ciphertexts>(ciphertexts, chosen, access, options).run();
}

} // namespace

QVector<TextResult> encryptTexts(const Key& key, const QStringList& plaintexts, const Options& options)
{
    // The lambda serves the lists that cannot go as a batch; the null says that each chain starts
    // from the key's own IV.
    return encryptedList(key, TextPlaintexts{plaintexts}, nullptr, options,
                         [&](const QString& text) { return encryptText(key, text, options); });
}

QVector<TextResult> encryptTexts(const Key& key, const QStringList& plaintexts, const QByteArrayList& ivs,
                                 const Options& options)
{
    return encryptedList(key, TextPlaintexts{plaintexts}, &ivs, options,
                         [&](const QString& text) { return encryptText(key, text, options); });
}

QVector<TextResult> encryptByteArrays(const Key& key, const QByteArrayList& plaintexts,
                                      const Options& options)
{
    return encryptedList(key, BytePlaintexts{plaintexts}, nullptr, options,
                         [&](const QByteArray& bytes) { return encryptBytes(key, bytes, options); });
}

QVector<TextResult> encryptByteArrays(const Key& key, const QByteArrayList& plaintexts,
                                      const QByteArrayList& ivs, const Options& options)
{
    return encryptedList(key, BytePlaintexts{plaintexts}, &ivs, options,
                         [&](const QByteArray& bytes) { return encryptBytes(key, bytes, options); });
}

QVector<TextResult> decryptTexts(const Key& key, const QStringList& ciphertexts, const Options& options)
{
    // The encoding goes along with the list because the refusal of Raw is made there, element by
    // element.
    return decryptedList<TextResult>(key, TextCiphertexts{ciphertexts, options.encoding}, nullptr, options,
                                     [&](const QString& text) { return decryptText(key, text, options); });
}

QVector<TextResult> decryptTexts(const Key& key, const QStringList& ciphertexts, const QByteArrayList& ivs,
                                 const Options& options)
{
    // The lambda takes no IV and needs none: with a list of IVs it runs for an unusable key alone,
    // since ivListRefused has turned passphrase keys away before.
    return decryptedList<TextResult>(key, TextCiphertexts{ciphertexts, options.encoding}, &ivs, options,
                                     [&](const QString& text) { return decryptText(key, text, options); });
}

QVector<BytesResult> decryptToByteArrays(const Key& key, const QStringList& ciphertexts,
                                         const Options& options)
{
    // The ciphertexts are read as in decryptTexts, but BytesResult skips the UTF-8 check, so a
    // plaintext that fails there as NotUtf8 comes back here as bytes.
    return decryptedList<BytesResult>(key, TextCiphertexts{ciphertexts, options.encoding}, nullptr, options,
                                      [&](const QString& text) { return decryptBytes(key, text, options); });
}

QVector<BytesResult> decryptToByteArrays(const Key& key, const QStringList& ciphertexts,
                                         const QByteArrayList& ivs, const Options& options)
{
    return decryptedList<BytesResult>(key, TextCiphertexts{ciphertexts, options.encoding}, &ivs, options,
                                      [&](const QString& text) { return decryptBytes(key, text, options); });
}

QVector<BytesResult> decryptByteArrays(const Key& key, const QByteArrayList& ciphertexts,
                                       const Options& options)
{
    // ByteCiphertexts also takes Encoding::Raw, which the functions for texts refuse.
    return decryptedList<BytesResult>(
        key, ByteCiphertexts{ciphertexts, options.encoding}, nullptr, options,
        [&](const QByteArray& bytes) { return decryptFromBytes(key, bytes, options); });
}

QVector<BytesResult> decryptByteArrays(const Key& key, const QByteArrayList& ciphertexts,
                                       const QByteArrayList& ivs, const Options& options)
{
    return decryptedList<BytesResult>(
        key, ByteCiphertexts{ciphertexts, options.encoding}, &ivs, options,
        [&](const QByteArray& bytes) { return decryptFromBytes(key, bytes, options); });
}

} // namespace textdes
