// SPDX-License-Identifier: MIT

#include "api/conversions_p.h"

namespace textdes {

// Maps public option values one by one onto the internal enumerations and copies byte vectors into
// Qt arrays, with no shared state, so calls may come in any order.
QByteArray byteArrayOf(const ByteVector& bytes)
{
    // The constructor copies the bytes, so the result outlives the vector; the size is narrowed to
    // int, so callers must stay within its range.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

CipherOptions cipherOptions(const Options& options)
{
    CipherOptions chosen;
    // Any mode other than ECB becomes CBC.
    chosen.mode = options.mode == Mode::ECB ? ChainMode::ECB : ChainMode::CBC;
    // With no default case, a value outside the enumeration leaves the scheme as CipherOptions
    // initialises it.
    switch (options.padding) {
    case Padding::PKCS5:
        chosen.scheme = PaddingScheme::PKCS5Padding;
        break;
    case Padding::X923:
        chosen.scheme = PaddingScheme::X923Padding;
        break;
    case Padding::ISO10126:
        chosen.scheme = PaddingScheme::ISO10126Padding;
        break;
    case Padding::Zero:
        chosen.scheme = PaddingScheme::ZeroPadding;
        break;
    case Padding::Bit:
        chosen.scheme = PaddingScheme::BitPadding;
        break;
    case Padding::None:
        chosen.scheme = PaddingScheme::NoPadding;
        break;
    }
    return chosen;
}

TextEncoding textEncoding(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Base64:
        // Leaves the switch for the final return, which also serves values outside the
        // enumeration.
        break;
    case Encoding::Base64Lines:
        return TextEncoding::Base64Lines;
    case Encoding::Base64Url:
        return TextEncoding::Base64Url;
    case Encoding::Hex:
        return TextEncoding::Hex;
    case Encoding::Raw:
        return TextEncoding::Raw;
    }
    return TextEncoding::Base64;
}

} // namespace textdes
