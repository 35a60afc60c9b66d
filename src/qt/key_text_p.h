// SPDX-License-Identifier: MIT

#pragma once

// A key or IV given as text, as the DES class and the reporting API both
// take it: the bytes of its local 8-bit form.

#include "core/memory/byte_vector.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace textdes {

// The bytes of a key or IV text: its local 8-bit form as Qt 5 writes it, in
// the Qt 6 build too (in UTF-8 a lone surrogate is "?", or nothing as the
// text's last unit), cut to as many bytes as the text has UTF-16 code units
// (fewer if the conversion gave fewer), and zero bytes after them up to the
// 8 bytes of a DES key or IV. Held on the stack for texts of up to 32 code
// units, and cleared when it goes. ASCII text is taken as it stands where
// the local 8-bit encoding is UTF-8 or Latin-1, which write ASCII as itself;
// any other text or encoding goes through the conversion, whose converted
// form is cleared here.
class KeyBytes {
public:
    explicit KeyBytes(const QString& text);
    KeyBytes(const KeyBytes&) = delete;
    KeyBytes& operator=(const KeyBytes&) = delete;
    ~KeyBytes();

    const std::uint8_t* data() const { return m_size <= sizeof m_small ? m_small : m_large.data(); }
    std::size_t size() const { return m_size; }

private:
    std::uint8_t m_small[32] = {};
    ByteVector m_large; // cleared by the destructor
    std::size_t m_size = 0;
};

// The same bytes in a vector the caller clears.
ByteVector keyBytes(const QString& text);

} // namespace textdes
