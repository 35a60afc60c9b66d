// SPDX-License-Identifier: MIT

#pragma once

#include "core/memory/byte_vector.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// Standard Base64 (RFC 4648 section 4, "=" padding, no line breaks).
//
// Every call runs on the widest vector code the build and the processor
// have (AVX2, then SSSE3, chosen on first use), the scalar code doing what
// is left of a call; the scalar code alone is the reference, and gives the
// same results.

enum class Base64Path : std::uint8_t { Scalar, Ssse3, Avx2 };

// The path in use, and the widest this build and processor can run.
Base64Path base64Path();
Base64Path base64WidestPath();
// For tests and benchmarks, which run every path on one machine: every
// later call of any thread uses `path`. False, changing nothing, for a path
// that cannot run here.
bool base64UsePath(Base64Path path);

// 4 * ceil(n / 3) for n input bytes: the length of the text. Negative when
// that does not fit a signed 32-bit size, that is for inputs over
// 1,610,612,733 bytes.
std::int32_t base64EncodedSize(std::size_t length);
inline std::int32_t base64EncodedSize(const ByteVector& bytes)
{
    return base64EncodedSize(bytes.size());
}

// 3 * floor(n / 4) for n text bytes: three bytes per whole group of four
// characters, what the lenient decoder gives. Negative for texts of 2^31
// bytes or more.
std::int32_t base64DecodedSize(std::size_t length);
inline std::int32_t base64DecodedSize(const ByteVector& text)
{
    return base64DecodedSize(text.size());
}

// The Base64 text of `bytes`, exactly base64EncodedSize() bytes; an empty
// input gives an empty text. Throws std::length_error past the size limit.
ByteVector base64Encode(const ByteVector& bytes);

// The same written to `text`, which has room for base64EncodedSize(length)
// characters, bytes or UTF-16 code units (a QString's storage); the caller
// checks the size limit.
void base64EncodeInto(const std::uint8_t* bytes, std::size_t length, std::uint8_t* text);
void base64EncodeInto(const std::uint8_t* bytes, std::size_t length, char16_t* text);

// The lenient reading, which never refuses a text: every whole group of four
// characters gives three bytes, characters outside the alphabet ("=" and any
// byte from 0x80 up included) count as zero bits in their place, nothing is
// skipped, and the one to three characters behind the last whole group are
// not read. The result has base64DecodedSize(text) bytes, which is also
// stored in `decodedSize`; a closing "=" gives the bits the character before
// it carries, zero in a text as the encoder writes it.
ByteVector base64Decode(const ByteVector& text, std::int32_t& decodedSize);

// The lenient reading of UTF-16 code units into `bytes`, which has room for
// base64DecodedSize(length) bytes: as base64Decode reads the same characters
// as bytes. False when a unit it read (the whole groups) is 0x80 or above,
// which this reading does not take; the bytes are then of no use.
bool base64DecodeInto(const char16_t* text, std::size_t length, std::uint8_t* bytes);

// What the strict reading found wrong with a text.
enum class Base64Error : std::uint8_t {
    None,
    Alphabet,   // a character outside the alphabet
    Padding,    // "=" anywhere but closing the last group
    Length,     // the characters, line breaks aside, are no whole number of groups
    UnusedBits, // the character before a closing "=" has bits set past the data
};

struct Base64Decoding {
    Base64Error error = Base64Error::None;
    // Where the error was found, counted in bytes from the text's start: the
    // offending character, or the text's length for Length.
    std::size_t position = 0;
    // The byte outside the alphabet, for Alphabet.
    std::uint8_t character = 0;
};

// The strict reading, for texts as RFC 4648 writes them: the alphabet, "="
// only to close the last group, whole groups of four, and zero bits past the
// data. Line breaks (CR and LF) between characters are skipped, as MIME and
// `openssl enc -a` wrap lines, between two closing "=" too; nothing else is. On success `bytes` holds
// exactly the bytes the text stands for; on an error it is left empty.
// Linear in the text, one allocation at most.
Base64Decoding base64DecodeStrict(const std::uint8_t* text, std::size_t length, ByteVector& bytes);

// The strict reading in pieces, for a text too long to hold: give it the text
// in pieces of any length, then finish. The result is the one
// base64DecodeStrict gives for the whole text, which is built on it; once an
// error is found, the rest is not read.
class Base64StrictDecoder {
public:
    // Reads `length` more characters and writes the bytes of the groups they
    // complete to `bytes`, which has room for (length / 4 + 1) * 3; returns
    // how many it wrote.
    std::size_t feed(const std::uint8_t* text, std::size_t length, std::uint8_t* bytes);
    // The end of the text: the error found, if any, or else the bytes of a
    // group closed by "=" (up to 2, their count in `written`).
    Base64Decoding finish(std::uint8_t* bytes, std::size_t& written);

private:
    enum class State : std::uint8_t { Data, SecondPad, Closed, Failed };
    State m_state = State::Data;
    std::uint8_t m_values[4] = {};
    std::size_t m_filled = 0;   // characters of the group being read
    std::size_t m_lastData = 0; // where the group's last character stood
    std::size_t m_firstPad = 0; // where the closing "=" began
    std::size_t m_position = 0; // characters read so far
    Base64Decoding m_error;
};

} // namespace textdes
