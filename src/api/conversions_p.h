// SPDX-License-Identifier: MIT

#pragma once

// The API's words in the layers' below: options as the cipher takes them,
// an encoding as the text steps write it, bytes in a Qt byte array.

#include "core/cipher/cipher_types.h"
#include "core/encoding/text_encoding.h"
#include "core/memory/byte_vector.h"

#include <textdes/options.h>

#include <QByteArray>

namespace textdes {

QByteArray byteArrayOf(const ByteVector& bytes);

CipherOptions cipherOptions(const Options& options);

TextEncoding textEncoding(Encoding encoding);

} // namespace textdes
