// SPDX-License-Identifier: MIT

// The checked rule's size check at its edge: the largest plaintext each
// encoding, padding and header take, worked out by hand from the encoded
// sizes and what one byte array holds, and the next size up refused.

#include "qt/byte_arrays_p.h"
#include "qt/checked_rule_p.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <new>

namespace textdes {
namespace {

constexpr std::size_t saltedHeader = 16; // "Salted__" and the salt

struct Edge {
    const char* name;
    TextEncoding encoding;
    PaddingScheme scheme;
    std::size_t header;
    std::size_t largest;
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
// Under Qt 6 the codec's signed 32-bit sizes bound every result.
constexpr Edge edges[] = {
    {"Base64", TextEncoding::Base64, PaddingScheme::PKCS5Padding, 0, 1'610'612'727},
    {"Base64, no padding", TextEncoding::Base64, PaddingScheme::NoPadding, 0, 1'610'612'728},
    {"Base64, zero padding", TextEncoding::Base64, PaddingScheme::ZeroPadding, 0, 1'610'612'728},
    {"Base64, salted", TextEncoding::Base64, PaddingScheme::PKCS5Padding, saltedHeader, 1'610'612'711},
    {"Base64 lines", TextEncoding::Base64Lines, PaddingScheme::PKCS5Padding, 0, 1'585'834'071},
    {"Base64 lines, no padding", TextEncoding::Base64Lines, PaddingScheme::NoPadding, 0, 1'585'834'072},
    {"Base64 lines, salted", TextEncoding::Base64Lines, PaddingScheme::X923Padding, saltedHeader,
     1'585'834'055},
    {"URL-safe Base64", TextEncoding::Base64Url, PaddingScheme::PKCS5Padding, 0, 1'610'612'727},
    {"URL-safe Base64, salted", TextEncoding::Base64Url, PaddingScheme::BitPadding, saltedHeader,
     1'610'612'711},
    {"hex", TextEncoding::Hex, PaddingScheme::PKCS5Padding, 0, 1'073'741'815},
    {"hex, no padding", TextEncoding::Hex, PaddingScheme::NoPadding, 0, 1'073'741'816},
    {"hex, salted", TextEncoding::Hex, PaddingScheme::ISO10126Padding, saltedHeader, 1'073'741'799},
    {"raw", TextEncoding::Raw, PaddingScheme::PKCS5Padding, 0, 1'610'612'727},
    {"raw, salted", TextEncoding::Raw, PaddingScheme::PKCS5Padding, saltedHeader, 1'610'612'711},
};
#else
// Under Qt 5 one byte array holds 2^31 - 26 bytes (see below); raw bytes
// are bound by the codec's sizes still, which are below that.
constexpr Edge edges[] = {
    {"Base64", TextEncoding::Base64, PaddingScheme::PKCS5Padding, 0, 1'610'612'711},
    {"Base64, no padding", TextEncoding::Base64, PaddingScheme::NoPadding, 0, 1'610'612'712},
    {"Base64, zero padding", TextEncoding::Base64, PaddingScheme::ZeroPadding, 0, 1'610'612'712},
    {"Base64, salted", TextEncoding::Base64, PaddingScheme::PKCS5Padding, saltedHeader, 1'610'612'695},
    {"Base64 lines", TextEncoding::Base64Lines, PaddingScheme::PKCS5Padding, 0, 1'585'834'055},
    {"Base64 lines, no padding", TextEncoding::Base64Lines, PaddingScheme::NoPadding, 0, 1'585'834'056},
    {"Base64 lines, salted", TextEncoding::Base64Lines, PaddingScheme::X923Padding, saltedHeader,
     1'585'834'039},
    {"URL-safe Base64", TextEncoding::Base64Url, PaddingScheme::PKCS5Padding, 0, 1'610'612'711},
    {"URL-safe Base64, salted", TextEncoding::Base64Url, PaddingScheme::BitPadding, saltedHeader,
     1'610'612'695},
    {"hex", TextEncoding::Hex, PaddingScheme::PKCS5Padding, 0, 1'073'741'807},
    {"hex, no padding", TextEncoding::Hex, PaddingScheme::NoPadding, 0, 1'073'741'808},
    {"hex, salted", TextEncoding::Hex, PaddingScheme::ISO10126Padding, saltedHeader, 1'073'741'791},
    {"raw", TextEncoding::Raw, PaddingScheme::PKCS5Padding, 0, 1'610'612'727},
    {"raw, salted", TextEncoding::Raw, PaddingScheme::PKCS5Padding, saltedHeader, 1'610'612'711},
};
#endif

// A ciphertext held as a string: under Qt 5 one holds 2^30 - 14 units.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
constexpr Edge stringEdges[] = {
    {"Base64 string", TextEncoding::Base64, PaddingScheme::PKCS5Padding, 0, 1'610'612'727},
    {"hex string, salted", TextEncoding::Hex, PaddingScheme::PKCS5Padding, saltedHeader, 1'073'741'799},
};
#else
constexpr Edge stringEdges[] = {
    {"Base64 string", TextEncoding::Base64, PaddingScheme::PKCS5Padding, 0, 805'306'351},
    {"Base64 string, salted", TextEncoding::Base64, PaddingScheme::PKCS5Padding, saltedHeader, 805'306'335},
    {"Base64 lines string", TextEncoding::Base64Lines, PaddingScheme::PKCS5Padding, 0, 792'917'023},
    {"URL-safe Base64 string", TextEncoding::Base64Url, PaddingScheme::PKCS5Padding, 0, 805'306'351},
    {"hex string", TextEncoding::Hex, PaddingScheme::PKCS5Padding, 0, 536'870'903},
    {"hex string, salted", TextEncoding::Hex, PaddingScheme::PKCS5Padding, saltedHeader, 536'870'887},
};
#endif

template <std::size_t count>
void expectEdges(const Edge (&table)[count], int maximumSize)
{
    for (const Edge& edge : table) {
        SCOPED_TRACE(edge.name);
        CipherOptions options;
        options.scheme = edge.scheme;
        // Without padding the next size up is a block more; one byte more
        // would be refused for its length.
        const std::size_t next = edge.largest + (edge.scheme == PaddingScheme::NoPadding ? 8 : 1);
        const Outcome<> largest
            = checkedEncryptionFits(edge.largest, options, edge.header, edge.encoding, maximumSize);
        EXPECT_TRUE(largest.ok()) << static_cast<int>(largest.status);
        EXPECT_EQ(checkedEncryptionFits(next, options, edge.header, edge.encoding, maximumSize).status,
                  Status::InputTooLarge);
    }
}

TEST(CheckedEncryptionFits, TakesTheLargestPlaintextAndRefusesTheNextSize)
{
    expectEdges(edges, maximumByteArraySize);
}

TEST(CheckedEncryptionFits, CountsAStringsUnitsForAResultHeldAsText)
{
    expectEdges(stringEdges, maximumStringSize);
}

TEST(CheckedEncryptionFits, RefusesSizesPastTheEngineWithoutWrapping)
{
    const CipherOptions options;
    for (const std::size_t size : {std::size_t{0xFFFF'FFFFu}, static_cast<std::size_t>(-1) - 7})
        for (const TextEncoding encoding : {TextEncoding::Base64, TextEncoding::Raw})
            EXPECT_EQ(checkedEncryptionFits(size, options, saltedHeader, encoding).status,
                      Status::InputTooLarge)
                << size;
}

// The limits are Qt's own: an array and a string of that size are made,
// and under Qt 5 one unit more is not. Nothing but the closing zero is
// written, so the memory is reserved, not used.
TEST(MaximumSizes, AreTheLargestArrayAndStringQtMakes)
{
    {
        const QByteArray largest(maximumByteArraySize, Qt::Uninitialized);
        EXPECT_EQ(largest.size(), maximumByteArraySize);
    }
    {
        const QString largest(maximumStringSize, Qt::Uninitialized);
        EXPECT_EQ(largest.size(), maximumStringSize);
    }
    // Past its limit Qt 5 asks malloc for SIZE_MAX bytes, expecting null,
    // which AddressSanitizer answers by ending the program.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0) && !defined(__SANITIZE_ADDRESS__)
    EXPECT_THROW(QByteArray(maximumByteArraySize + 1, Qt::Uninitialized), std::bad_alloc);
    EXPECT_THROW(QString(maximumStringSize + 1, Qt::Uninitialized), std::bad_alloc);
#endif
}

} // namespace
} // namespace textdes
