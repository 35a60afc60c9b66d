// SPDX-License-Identifier: MIT

#pragma once

// How the textdes tool spells the API's words on its command line and in
// identify's JSON, and how it names them for a person: one table each, which
// the tool's parser, identify's printed arguments, its table and its JSON
// all read, so that a command identify prints is one the tool takes and a
// word a script reads is the one the tool writes. Header-only, as the tool
// sees none of the library's internal symbols; not installed.

#include <textdes/identify.h>
#include <textdes/options.h>

#include <cstddef>
#include <iterator>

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

// identify's words, in the enums' order; a label "" is left out of
// identify's table (what the dialect's other parts already say).
inline constexpr Spelling<Derivation> derivationSpellings[] = {
    {Derivation::Pbkdf2, "pbkdf2", "PBKDF2"},
    {Derivation::BytesToKey, "evp-bytes-to-key", "EVP_BytesToKey"},
};

inline constexpr Spelling<Framing> framingSpellings[] = {
    {Framing::Plain, "plain", ""},
    {Framing::Salted, "salted", "Salted__"},
    {Framing::IvPrefix, "iv-prefix", ""},
};

inline constexpr Spelling<KeyForm> keyFormSpellings[] = {
    {KeyForm::ClassRule, "class-rule", "text key"},
    {KeyForm::PhpZeroFill, "php-zero-fill", "text key zero-filled (PHP)"},
    {KeyForm::K1K2K1, "k1-k2-k1", "K1 K2 K1"},
    {KeyForm::K1K2Zero, "k1-k2-zero", "K1 K2 00"},
    {KeyForm::Md5TwoKey, "md5-two-key", "MD5 of the key"},
    {KeyForm::Sha1Cut, "sha1-cut", "SHA-1 of the key"},
    {KeyForm::Sha256Cut, "sha256-cut", "SHA-256 of the key"},
    {KeyForm::Hex, "hex", "key text as hex"},
    {KeyForm::Bytes, "bytes", "key bytes"},
    {KeyForm::Passphrase, "passphrase"},
    {KeyForm::Md5Cut, "md5-cut", "MD5 of the key cut to 8"},
};

inline constexpr Spelling<IvSource> ivSourceSpellings[] = {
    {IvSource::Given, "given", "IV given"}, {IvSource::Zero, "zero", "IV zeros"},
    {IvSource::Key, "key", "IV = key"},     {IvSource::FirstBlock, "first-block", "IV first block"},
    {IvSource::Derived, "derived", ""},     {IvSource::None, "none", ""},
};

// A word for every value: a new enumerator needs its word here.
static_assert(std::size(derivationSpellings) == static_cast<std::size_t>(Derivation::BytesToKey) + 1);
static_assert(std::size(framingSpellings) == static_cast<std::size_t>(Framing::IvPrefix) + 1);
static_assert(std::size(keyFormSpellings) == static_cast<std::size_t>(KeyForm::Md5Cut) + 1);
static_assert(std::size(ivSourceSpellings) == static_cast<std::size_t>(IvSource::None) + 1);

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
constexpr const auto& spellingsOf(Derivation)
{
    return derivationSpellings;
}
constexpr const auto& spellingsOf(Framing)
{
    return framingSpellings;
}
constexpr const auto& spellingsOf(KeyForm)
{
    return keyFormSpellings;
}
constexpr const auto& spellingsOf(IvSource)
{
    return ivSourceSpellings;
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
