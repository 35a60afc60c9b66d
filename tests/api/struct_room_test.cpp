// SPDX-License-Identifier: MIT

// The exported structs' sizes are their layout's promise to programs built
// against an older header: a field added in 0.x goes behind `reserved` (C++)
// or into the reserved slots (C), never beside them (docs/abi.md). This file
// is built with -Werror=missing-field-initializers, so a struct whose room
// lost its default initialiser fails here as it would warn in callers.

#include <textdes/identify.h>
#include <textdes/options.h>
#include <textdes/textdes.h>
#include <textdes/textdes_c.h>

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cstddef>

namespace {

using namespace textdes;

struct Sizes {
    std::size_t options, passphraseOptions, fileOptions;
    std::size_t textResult, bytesResult, derivedKey, fileResult;
    std::size_t dialect, candidate, keyMaterial, identifyOptions, identifyResult;
    std::size_t cOptions, cPassphraseOptions;
};

// Linux and Windows on x86-64 (the abi/ dumps), and i386; a 32-bit target
// that aligns qint64 to 8 bytes (armhf, Win32) pads IdentifyOptions by 4.
#if QT_POINTER_SIZE == 8 && QT_VERSION_MAJOR == 5
constexpr Sizes expected{32, 48, 56, 40, 40, 56, 40, 56, 112, 72, 40, 40, 40, 64};
#elif QT_POINTER_SIZE == 8 && QT_VERSION_MAJOR == 6
constexpr Sizes expected{32, 64, 56, 72, 72, 120, 56, 56, 176, 120, 56, 72, 40, 64};
#elif QT_POINTER_SIZE == 4 && QT_VERSION_MAJOR == 5
constexpr Sizes expected{20, 28, 28, 20, 20, 28, 20, 48, 76, 36, alignof(qint64) == 8 ? 32 : 28, 20, 32, 44};
#elif QT_POINTER_SIZE == 4 && QT_VERSION_MAJOR == 6
constexpr Sizes expected{20, 36, 28, 36, 36, 60, 28, 48, 108, 60, alignof(qint64) == 8 ? 40 : 36, 36, 32, 44};
#endif

#define TEXTDES_HOLDS_SIZE(type, field)                                                                      \
    static_assert(sizeof(type) == expected.field,                                                            \
                  #type "'s size changed, which breaks programs built against 0.1: put the new field "       \
                        "behind its reserved room (docs/abi.md)")

TEXTDES_HOLDS_SIZE(Options, options);
TEXTDES_HOLDS_SIZE(PassphraseOptions, passphraseOptions);
TEXTDES_HOLDS_SIZE(FileOptions, fileOptions);
TEXTDES_HOLDS_SIZE(TextResult, textResult);
TEXTDES_HOLDS_SIZE(BytesResult, bytesResult);
TEXTDES_HOLDS_SIZE(DerivedKey, derivedKey);
TEXTDES_HOLDS_SIZE(FileResult, fileResult);
TEXTDES_HOLDS_SIZE(Dialect, dialect);
TEXTDES_HOLDS_SIZE(Candidate, candidate);
TEXTDES_HOLDS_SIZE(KeyMaterial, keyMaterial);
TEXTDES_HOLDS_SIZE(IdentifyOptions, identifyOptions);
TEXTDES_HOLDS_SIZE(IdentifyResult, identifyResult);
TEXTDES_HOLDS_SIZE(textdes_options, cOptions);
TEXTDES_HOLDS_SIZE(textdes_passphrase_options, cPassphraseOptions);

// The room is last, so that callers' positional initialisers keep their
// meaning, and an empty pointer by default.
TEST(StructRoom, CallersInitialiseTheFieldsAsBeforeAndTheRoomStaysEmpty)
{
    const Options ecb{Mode::ECB, Padding::None};
    const PassphraseOptions md5{Derivation::BytesToKey, Digest::Md5, 1, {}, false};
    const FileOptions replacing{{}, Links::Replace};
    const IdentifyOptions few{3, false};
    EXPECT_EQ(ecb.mode, Mode::ECB);
    EXPECT_EQ(ecb.encoding, Encoding::Base64);
    EXPECT_EQ(md5.digest, Digest::Md5);
    EXPECT_FALSE(md5.salted);
    EXPECT_EQ(replacing.links, Links::Replace);
    EXPECT_EQ(few.maxCandidates, 3);
    for (const auto* room : {&ecb.reserved, &md5.reserved, &replacing.reserved, &few.reserved})
        EXPECT_EQ(*room, nullptr);
}

} // namespace
