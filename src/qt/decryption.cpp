// SPDX-License-Identifier: MIT

#include "qt/decryption_p.h"

#include "core/base64/base64.h"
#include "core/cipher/cipher_stream.h"
#include "core/encoding/white_space.h"
#include "core/memory/secure_zero.h"
#include "qt/checked_rule_p.h"
#include "qt/messages_p.h"
#include "qt/passphrase_p.h"
#include "qt/piece_workers_p.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

namespace textdes {

namespace {

// Turns a ciphertext source into plaintext in a sink, piece by piece. decryptInPieces reads a
// piece, drops the white space around the text and has the decoder write straight into the buffer
// of Deciphering, which takes off a salt, deciphers whole blocks in place and writes them out.
// Each next() is followed by a take() of what was put there, and finish() comes once, after the
// last take(). Faults in the text and the output are held until the input has been read to its
// end.
constexpr std::size_t blockSize = CipherStream::blockSize;

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// The ciphertext's bytes as they come: a passphrase's salt taken off first,
// then whole blocks deciphered and written, all but the last, which stays
// back until more follows or finish() checks its padding.
//
// With more than one thread, each piece of whole blocks goes to a worker
// with the ciphertext block before it as its chain (CBC's block i needs
// only ciphertext i - 1), while the next piece is decoded into another of a
// few buffers; the pieces are written in order as they come back, so `out`
// receives what one thread would give it, a few pieces later.
class Deciphering {
public:
    Deciphering(const DecryptionKey& key, const CipherOptions& options, Sink& out, std::size_t room,
                int threads)
        : m_key(key)
        , m_options(options)
        , m_out(out)
        , m_headerSize(key.fromSalt ? saltedMagicSize + saltSize : 0)
        , m_threads(threads)
    {
        // A piece being decoded, one being deciphered by each thread, and
        // one deciphered and waiting to be written.
        const std::size_t buffers = threads > 1 ? static_cast<std::size_t>(threads) + 2 : 1;
        for (std::size_t i = 0; i < buffers; ++i)
            m_buffers.emplace_back(room + 2 * blockSize + saltedMagicSize + saltSize);
        if (m_headerSize == 0)
            startCipher(key.fixed.key, key.fixed.keySize, key.fixed.iv);
    }

    // Where the next ciphertext bytes go: room for `room` of them.
    std::uint8_t* next() { return current() + m_carried; }

    // Takes `count` bytes written at next().
    void take(std::size_t count)
    {
        m_total += count;
        std::uint8_t* data = current();
        std::size_t available = m_carried + count;
        if (!m_cipher && !m_notSalted) {
            if (available < m_headerSize) {
                m_carried = available;
                return;
            }
            startFromSalt(data);
            available -= m_headerSize;
            std::memmove(data, data + m_headerSize, available);
        }
        m_carried = m_notSalted ? 0 : available;
    }

    // The whole blocks taken since the last call deciphered and written,
    // or handed to a worker: once a piece of input, not for every run of
    // text between line breaks.
    void endPiece()
    {
        if (!m_cipher)
            return;
        std::uint8_t* data = current();
        const std::size_t available = m_carried;
        const std::size_t kept = available < blockSize ? available : blockSize + available % blockSize;
        const std::size_t whole = available - kept;
        if (whole > 0 && m_threads > 1) {
            handOver(whole);
            std::memcpy(current(), data + whole, kept);
        } else if (whole > 0) {
            m_cipher->update(data, whole / blockSize);
            write(data, whole);
            std::memmove(data, data + whole, kept);
        }
        m_carried = kept;
    }

    // Every piece handed to a worker written, in order.
    void drain()
    {
        while (!m_pieces.empty())
            writeOldest();
    }

    // The last block without its padding, or what is wrong with the
    // ciphertext; the binary form counts its size after the salt.
    Outcome<> finish(bool binary)
    {
        endPiece();
        drain();
        if (m_total == 0 && m_options.scheme != PaddingScheme::NoPadding
            && m_options.scheme != PaddingScheme::ZeroPadding)
            return Outcome<>::failed(Status::EmptyCiphertext);
        if (m_total % blockSize != 0) {
            const bool salted = binary && m_headerSize > 0 && m_total >= m_headerSize;
            const std::uint64_t size = salted ? m_total - m_headerSize : m_total;
            return Outcome<>::failed(
                Status::NotWholeBlocks,
                //: %2 is " after the salt" for a passphrase's ciphertext, and nothing otherwise
                Messages::tr("it is %1 bytes long%2")
                    .arg(QString::number(size), salted ? Messages::tr(" after the salt") : QString()));
        }
        if (!m_cipher)
            return Outcome<>::failed(Status::NotSalted);
        if (m_handedOver) // the chain went on in the workers
            m_cipher.emplace(CipherDirection::Decrypt, m_options, PaddingRule::Checked, m_cipherKey,
                             m_cipherKeySize, m_chain.data());
        std::size_t size = m_carried;
        switch (m_cipher->finish(current(), size)) {
        case StreamEnd::Done:
            break;
        case StreamEnd::BadPadding:
            return Outcome<>::failed(Status::BadPadding);
        case StreamEnd::EmptyCiphertext:
            return Outcome<>::failed(Status::EmptyCiphertext);
        case StreamEnd::NotWholeBlocks:
            return Outcome<>::failed(Status::NotWholeBlocks);
        }
        write(current(), size);
        return {};
    }

    const Outcome<>& written() const { return m_written; }

private:
    void startFromSalt(const std::uint8_t* header)
    {
        if (std::memcmp(header, saltedMagic, saltedMagicSize) != 0) {
            m_notSalted = true;
            return;
        }
        const ByteVector salt(header + saltedMagicSize, header + m_headerSize);
        ByteVector iv;
        const WipedOnExit wipeIv(iv);
        m_key.fromSalt(salt, m_derivedKey, iv);
        iv.resize(blockSize);
        startCipher(m_derivedKey.data(), m_derivedKey.size(), iv.data());
    }

    void startCipher(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv)
    {
        m_cipherKey = key;
        m_cipherKeySize = keySize;
        if (m_options.mode != ChainMode::ECB)
            std::copy_n(iv, blockSize, m_chain.begin());
        m_cipher.emplace(CipherDirection::Decrypt, m_options, PaddingRule::Checked, key, keySize, iv);
    }

    std::uint8_t* current() { return m_buffers[m_current].data(); }

    // The `size` bytes of whole blocks at current() to a worker, with the
    // block before them as their chain; then the next buffer is current,
    // once what it held is written.
    void handOver(std::size_t size)
    {
        if (!m_workers)
            m_workers.emplace(m_threads);
        std::uint8_t* data = current();
        const std::array<std::uint8_t, blockSize> chain = m_chain;
        if (m_options.mode != ChainMode::ECB) // before the worker deciphers it in place
            std::copy_n(data + size - blockSize, blockSize, m_chain.begin());
        m_workers->start([this, data, size, chain] {
            CipherStream piece(CipherDirection::Decrypt, m_options, PaddingRule::Checked, m_cipherKey,
                               m_cipherKeySize, chain.data());
            piece.update(data, size / blockSize);
        });
        m_handedOver = true;
        m_pieces.push_back({m_current, size});
        m_current = (m_current + 1) % m_buffers.size();
        if (m_pieces.size() == m_buffers.size())
            writeOldest();
    }

    void writeOldest()
    {
        m_workers->waitOldest();
        const Piece piece = m_pieces.front();
        m_pieces.pop_front();
        write(m_buffers[piece.buffer].data(), piece.size);
    }

    void write(const std::uint8_t* data, std::size_t size)
    {
        // After a failed write the sink gets no more, but deciphering goes on, as a fault in the
        // ciphertext takes precedence over this one.
        if (m_written.ok() && size > 0)
            m_written = m_out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

    // Whole blocks in a buffer, handed to a worker.
    struct Piece {
        std::size_t buffer;
        std::size_t size;
    };

    const DecryptionKey& m_key;
    CipherOptions m_options;
    Sink& m_out;
    std::deque<WipedBuffer> m_buffers; // a deque: a buffer does not move
    std::size_t m_current = 0;
    std::size_t m_headerSize;
    int m_threads;
    ByteVector m_derivedKey; // a passphrase's, which the cipher reads
    WipedOnExit<ByteVector> m_wipeDerivedKey{m_derivedKey};
    const std::uint8_t* m_cipherKey = nullptr;
    std::size_t m_cipherKeySize = 0;
    std::array<std::uint8_t, blockSize> m_chain{}; // the ciphertext block before the next piece
    std::optional<CipherStream> m_cipher;
    std::deque<Piece> m_pieces; // handed over, not yet written, oldest first
    bool m_handedOver = false;
    // Last, so that it waits for every piece before the buffers go.
    std::optional<PieceWorkers> m_workers;
    bool m_notSalted = false;
    std::size_t m_carried = 0;
    std::uint64_t m_total = 0;
    Outcome<> m_written;
};

} // namespace

int decryptionThreads(int asked)
{
    if (asked > 0)
        return std::min(asked, maximumDecryptionThreads);
    return std::clamp(QThread::idealThreadCount(), 1, defaultDecryptionThreads);
}

Outcome<> decryptInPieces(const DecryptionKey& key, Source& in, Sink& out, const CipherOptions& options,
                          const Progress& progress, TextEncoding encoding, int threads)
{
    // A known size of one piece or less has no second piece to overlap.
    if (in.size() >= 0 && in.size() <= static_cast<qint64>(decryptionPieceSize))
        threads = 1;
    constexpr std::size_t pieceSize = decryptionPieceSize;
    Deciphering plaintext(key, options, out, std::max<std::size_t>((pieceSize / 4 + 1) * 3, pieceSize),
                          threads);

    TextDecoder decoder(encoding);
    Outcome<> textFailure;
    bool binary = encoding == TextEncoding::Raw;
    const auto decode = [&](const char* text, std::size_t size) {
        if (textFailure.ok() && size > 0)
            plaintext.take(decoder.feed(reinterpret_cast<const std::uint8_t*>(text), size, plaintext.next()));
    };
    // White space is held back until more text follows: at the end it is
    // trimmed. What the decoder makes of it depends only on where the first
    // character that is no line break stands, so a run is held as a count.
    std::uint64_t heldSpace = 0;
    std::uint64_t heldFirstOther = 0; // where in the run, or heldSpace for none
    const auto decodeHeldSpace = [&] {
        static constexpr char lineBreaks[] = "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n";
        for (std::uint64_t done = 0; done < heldSpace && textFailure.ok();) {
            const char* run = done == heldFirstOther ? " " : lineBreaks;
            const std::uint64_t upTo = done < heldFirstOther ? heldFirstOther : heldSpace;
            const auto size = static_cast<std::size_t>(
                std::min<std::uint64_t>(done == heldFirstOther ? 1 : upTo - done, sizeof lineBreaks - 1));
            decode(run, size);
            done += size;
        }
        heldSpace = 0;
        heldFirstOther = 0;
    };
    char head[passphraseMarkerLength];
    std::size_t headSize = 0;
    bool headChecked = false;
    bool started = false;
    bool first = true;
    qint64 done = 0;

    std::vector<char> piece(pieceSize);
    for (;;) {
        const Outcome<qint64> read = in.read(piece.data(), static_cast<qint64>(pieceSize));
        if (!read.ok()) {
            plaintext.drain();
            return Outcome<>::failed(read);
        }
        done += read.value;
        if (progress && !progress(done, in.size())) {
            plaintext.drain();
            return Outcome<>::failed(Status::Cancelled, Messages::tr("stopped"));
        }
        const char* text = piece.data();
        auto size = static_cast<std::size_t>(read.value);
        if (size == 0)
            break;
        // OpenSSL's binary passphrase form, which no Base64 text begins with
        // ('_' is outside its alphabet).
        if (first && size >= saltedMagicSize && std::memcmp(text, saltedMagic, saltedMagicSize) == 0) {
            if (key.fromSalt)
                binary = true;
            else
                textFailure = Outcome<>::failed(Status::PassphraseFormat);
        }
        if (binary) {
            for (std::size_t i = 0; i < size;) {
                const std::size_t taken = std::min(size - i, pieceSize);
                std::memcpy(plaintext.next(), text + i, taken);
                plaintext.take(taken);
                i += taken;
            }
            plaintext.endPiece();
            first = false;
            continue;
        }
        if (first && size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
            text += 3;
            size -= 3;
        }
        first = false;
        std::size_t i = 0;
        if (!started) {
            while (i < size && isWhiteSpace(text[i]))
                ++i;
            started = i < size;
        }
        for (std::size_t j = i; started && headSize < sizeof head && j < size; ++j)
            head[headSize++] = text[j];
        if (headSize == sizeof head && !headChecked) {
            headChecked = true;
            if (textFailure.ok() && !key.fromSalt && hasPassphraseMarker(head, headSize, encoding))
                textFailure = Outcome<>::failed(Status::PassphraseFormat);
        }
        // Runs of text go to the decoder, runs of white space are held.
        while (i < size && textFailure.ok()) {
            const std::size_t end = i + findWhiteSpace(text + i, size - i);
            if (end > i) {
                decodeHeldSpace();
                decode(text + i, end - i);
            }
            for (i = end; i < size && isWhiteSpace(text[i]); ++i, ++heldSpace) {
                if (heldFirstOther == heldSpace && isLineBreak(text[i]))
                    ++heldFirstOther;
            }
        }
        plaintext.endPiece();
    }

    if (!headChecked && textFailure.ok() && !binary && !key.fromSalt
        && hasPassphraseMarker(head, headSize, encoding))
        textFailure = Outcome<>::failed(Status::PassphraseFormat);
    if (textFailure.ok() && !binary) {
        std::size_t closing = 0;
        const Base64Decoding decoding = decoder.finish(plaintext.next(), closing);
        textFailure = base64Failure(decoding, encoding);
        if (textFailure.ok())
            plaintext.take(closing);
    }
    if (textFailure.ok())
        textFailure = plaintext.finish(binary);
    if (!textFailure.ok())
        return textFailure;
    return plaintext.written();
}

} // namespace textdes
