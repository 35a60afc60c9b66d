// SPDX-License-Identifier: MIT

#include "qt/encryption_p.h"

#include "core/base64/base64.h"
#include "core/memory/secure_zero.h"
#include "qt/messages_p.h"

#include <algorithm>
#include <vector>

namespace textdes {

// Reads, enciphers in place, encodes and writes one piece at a time through a single working
// buffer. The header lies in front of the first piece, so it is encoded and written with it but
// never enciphered. A full piece goes through the cipher's update and the loop goes on; the first
// short one, perhaps of no bytes, goes through its finish and ends it.
Outcome<> encryptInPieces(const KeyView& key, Source& in, Sink& out, const CipherOptions& options,
                          PaddingRule rule, const ByteVector& header, const Progress& progress,
                          TextEncoding encoding)
{
    // Whole blocks and whole lines of Base64: 1.5 MiB of plaintext, 2 MiB of text.
    constexpr std::size_t pieceSize = 3 * 8 * 65536;
    // A piece ending inside a group of three bytes would put Base64 padding in the middle of the
    // text.
    static_assert(pieceSize % base64LineBytes == 0);
    CipherStream cipher(CipherDirection::Encrypt, options, rule, key.key, key.keySize, key.iv);
    WipedBuffer plaintext(pieceSize + CipherStream::blockSize); // room for the padding of the last piece
    std::vector<char> text(
        static_cast<std::size_t>(std::max(base64EncodedSize(pieceSize + CipherStream::blockSize),
                                          encodedSize(encoding, pieceSize + CipherStream::blockSize))));
    std::copy(header.begin(), header.end(), plaintext.data());
    std::size_t start = header.size(); // where the plaintext begins in the piece
    qint64 done = 0;
    const auto write = [&](std::size_t length) {
        if (encoding == TextEncoding::Raw)
            return out.write(reinterpret_cast<const char*>(plaintext.data()), static_cast<qint64>(length));
        encodeInto(encoding, plaintext.data(), length, reinterpret_cast<std::uint8_t*>(text.data()));
        return out.write(text.data(), encodedSize(encoding, length));
    };
    for (;;) {
        // A short read is taken for the end of the input, so a source must fill the request until
        // then. With a 16-byte header the first request is 1572864 - 16 = 1572848 bytes.
        const Outcome<qint64> read = in.read(reinterpret_cast<char*>(plaintext.data()) + start,
                                             static_cast<qint64>(pieceSize - start));
        if (!read.ok())
            return Outcome<>::failed(read);
        done += read.value;
        // Pieces already written stay in `out` after a cancellation.
        if (progress && !progress(done, in.size()))
            return Outcome<>::failed(Status::Cancelled, Messages::tr("stopped"));
        std::size_t length = start + static_cast<std::size_t>(read.value);
        if (length == pieceSize) {
            cipher.update(plaintext.data() + start, (length - start) / CipherStream::blockSize);
            if (Outcome<> written = write(length); !written.ok())
                return written;
            start = 0;
            continue;
        }
        // The last piece, padded.
        std::size_t last = length - start;
        // `last` goes in as the bytes left and comes back as their size once padded; it is 0 going
        // in when the input ended on a piece's border.
        if (cipher.finish(plaintext.data() + start, last) != StreamEnd::Done)
            return Outcome<>::failed(Status::PlaintextNotWholeBlocks,
                                     Messages::tr("it is %1 bytes long").arg(QString::number(done)));
        length = start + last;
        if (length > 0)
            return write(length);
        return {};
    }
}

} // namespace textdes
