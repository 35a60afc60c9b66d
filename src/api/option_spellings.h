// SPDX-License-Identifier: MIT

#pragma once

// How the textdes tool spells the API's words on its command line, and how
// it names them for a person: one table each, which the tool's parser,
// identify's printed arguments and identify's table all read, so that a
// command identify prints is one the tool takes. Header-only, as the tool
// sees none of the library's internal symbols; not installed.

#include <textdes/options.h>

#include <cstddef>

namespace textdes {

// A word, its spelling on the command line, and its name for a person where
// that differs from the spelling (nullptr: the spelling).
template <typename Value>
struct Spelling {
    Value value;
    const char* spelling;
    const char* label = nullptr;
};

// Each table in the order the tool lists the spellings it takes.
inline constexpr Spelling<Mode> modeSpellings[] = {
    {Mode::CBC, "cbc", "CBC"},
    {Mode::ECB, "ecb", "ECB"},
};

inline constexpr Spelling<Padding> paddingSpellings[] = {
    {Padding::PKCS5, "pkcs5", "PKCS#5"},
    {Padding::Zero, "zero"},
    {Padding::Bit, "bit"},
    {Padding::X923, "x923", "X9.23"},
    {Padding::ISO10126, "iso10126", "ISO 10126"},
    {Padding::None, "none"},
};

inline constexpr Spelling<Encoding> encodingSpellings[] = {
    {Encoding::Base64, "base64"},
    {Encoding::Base64Lines, "base64-lines"},
    {Encoding::Base64Url, "base64url"},
    {Encoding::Hex, "hex"},
    {Encoding::Raw, "raw"},
};

inline constexpr Spelling<Digest> digestSpellings[] = {
    {Digest::Sha1, "sha1", "SHA-1"},       {Digest::Sha224, "sha224", "SHA-224"},
    {Digest::Sha256, "sha256", "SHA-256"}, {Digest::Sha384, "sha384", "SHA-384"},
    {Digest::Sha512, "sha512", "SHA-512"}, {Digest::Md5, "md5", "MD5"},
};

// OpenSSL's cipher names: the mode, and the key length a passphrase is
// derived for.
struct CipherSpelling {
    const char* spelling;
    Mode mode;
    int keySize;
};

// One name for each mode and key length, the one written out.
inline constexpr CipherSpelling cipherSpellings[] = {
    {"des-cbc", Mode::CBC, 8},  {"des-ecb", Mode::ECB, 8},       {"des-ede-cbc", Mode::CBC, 16},
    {"des-ede", Mode::ECB, 16}, {"des-ede3-cbc", Mode::CBC, 24}, {"des-ede3", Mode::ECB, 24},
};

// OpenSSL's aliases of the same, which the tool takes too.
inline constexpr CipherSpelling cipherAliases[] = {
    {"des", Mode::CBC, 8},
    {"des-ede-ecb", Mode::ECB, 16},
    {"des-ede3-ecb", Mode::ECB, 24},
    {"des3", Mode::CBC, 24},
};

constexpr const auto& spellingsOf(Mode)
{
    return modeSpellings;
}
constexpr const auto& spellingsOf(Padding)
{
    return paddingSpellings;
}
constexpr const auto& spellingsOf(Encoding)
{
    return encodingSpellings;
}
constexpr const auto& spellingsOf(Digest)
{
    return digestSpellings;
}

template <typename Value>
constexpr const Spelling<Value>& spellingEntry(Value value)
{
    for (const Spelling<Value>& entry : spellingsOf(value))
        if (entry.value == value)
            return entry;
    return spellingsOf(value)[0];
}

// The spelling of a word on the command line.
template <typename Value>
constexpr const char* spellingOf(Value value)
{
    return spellingEntry(value).spelling;
}

// The name of a word for a person.
template <typename Value>
constexpr const char* labelOf(Value value)
{
    const Spelling<Value>& entry = spellingEntry(value);
    return entry.label != nullptr ? entry.label : entry.spelling;
}

// The name written out for a mode and key length.
inline constexpr const char* cipherSpellingOf(int keySize, Mode mode)
{
    for (const CipherSpelling& cipher : cipherSpellings)
        if (cipher.keySize == keySize && cipher.mode == mode)
            return cipher.spelling;
    return cipherSpellings[0].spelling;
}

} // namespace textdes
