// SPDX-License-Identifier: MIT

#include "qt/decryption_p.h"

#include "core/base64/base64.h"
#include "core/cipher/cipher_stream.h"
#include "core/memory/secure_zero.h"
#include "qt/checked_rule_p.h"
#include "qt/messages_p.h"
#include "qt/passphrase_p.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace textdes {

namespace {

constexpr std::size_t blockSize = CipherStream::blockSize;

// QByteArray::trimmed's white space.
bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// The ciphertext's bytes as they come: a passphrase's salt taken off first,
// then whole blocks deciphered and written, all but the last, which stays
// back until more follows or finish() checks its padding.
class Deciphering {
public:
    Deciphering(const DecryptionKey& key, const CipherOptions& options, Sink& out, std::size_t room)
        : m_key(key)
        , m_options(options)
        , m_out(out)
        , m_buffer(room + 2 * blockSize + saltedMagicSize + saltSize)
        , m_headerSize(key.fromSalt ? saltedMagicSize + saltSize : 0)
    {
        if (m_headerSize == 0)
            m_cipher.emplace(CipherDirection::Decrypt, options, PaddingRule::Checked, key.fixed.key,
                             key.fixed.keySize, key.fixed.iv);
    }

    // Where the next ciphertext bytes go: room for `room` of them.
    std::uint8_t* next() { return m_buffer.data() + m_carried; }

    // Takes `count` bytes written at next().
    void take(std::size_t count)
    {
        m_total += count;
        std::uint8_t* data = m_buffer.data();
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
        if (m_notSalted) {
            m_carried = 0;
            return;
        }
        const std::size_t kept = available < blockSize ? available : blockSize + available % blockSize;
        const std::size_t whole = available - kept;
        if (whole > 0) {
            m_cipher->update(data, whole / blockSize);
            write(data, whole);
            std::memmove(data, data + whole, kept);
        }
        m_carried = kept;
    }

    // The last block without its padding, or what is wrong with the
    // ciphertext; the binary form counts its size after the salt.
    Outcome<> finish(bool binary)
    {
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
        std::size_t size = m_carried;
        switch (m_cipher->finish(m_buffer.data(), size)) {
        case StreamEnd::Done:
            break;
        case StreamEnd::BadPadding:
            return Outcome<>::failed(Status::BadPadding);
        case StreamEnd::EmptyCiphertext:
            return Outcome<>::failed(Status::EmptyCiphertext);
        case StreamEnd::NotWholeBlocks:
            return Outcome<>::failed(Status::NotWholeBlocks);
        }
        write(m_buffer.data(), size);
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
        m_cipher.emplace(CipherDirection::Decrypt, m_options, PaddingRule::Checked, m_derivedKey.data(),
                         m_derivedKey.size(), iv.data());
    }

    void write(const std::uint8_t* data, std::size_t size)
    {
        if (m_written.ok() && size > 0)
            m_written = m_out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

    const DecryptionKey& m_key;
    CipherOptions m_options;
    Sink& m_out;
    WipedBuffer m_buffer;
    std::size_t m_headerSize;
    ByteVector m_derivedKey; // a passphrase's, which the cipher reads
    WipedOnExit<ByteVector> m_wipeDerivedKey{m_derivedKey};
    std::optional<CipherStream> m_cipher;
    bool m_notSalted = false;
    std::size_t m_carried = 0;
    std::uint64_t m_total = 0;
    Outcome<> m_written;
};

} // namespace

Outcome<> decryptInPieces(const DecryptionKey& key, Source& in, Sink& out, const CipherOptions& options,
                          const Progress& progress, TextEncoding encoding)
{
    constexpr std::size_t pieceSize = 2 << 20; // of text, 1.5 MiB once decoded
    Deciphering plaintext(key, options, out, std::max<std::size_t>((pieceSize / 4 + 1) * 3, pieceSize));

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
        if (!read.ok())
            return Outcome<>::failed(read);
        done += read.value;
        if (progress && !progress(done, in.size()))
            return Outcome<>::failed(Status::Cancelled, Messages::tr("stopped"));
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
            while (i < size && isSpace(text[i]))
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
            std::size_t end = i;
            while (end < size && !isSpace(text[end]))
                ++end;
            if (end > i) {
                decodeHeldSpace();
                decode(text + i, end - i);
            }
            for (i = end; i < size && isSpace(text[i]); ++i, ++heldSpace) {
                if (heldFirstOther == heldSpace && isLineBreak(text[i]))
                    ++heldFirstOther;
            }
        }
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
