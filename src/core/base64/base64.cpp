// SPDX-License-Identifier: MIT

#include "core/base64/base64.h"

#include "core/base64/base64_simd.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

namespace textdes {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each alphabet character, and 64 for every other byte. 64 has
// only bit 6 set, which the masks of the decoder clear, so it adds no bits.
constexpr std::array<std::uint8_t, 256> makeDecodeTable()
{
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table)
        entry = 64;
    for (std::uint8_t value = 0; value < 64; ++value)
        table[static_cast<unsigned char>(alphabet[value])] = value;
    return table;
}
constexpr std::array<std::uint8_t, 256> decodeTable = makeDecodeTable();

static_assert(decodeTable['A'] == 0 && decodeTable['/'] == 63 && decodeTable['='] == 64);

// The two characters of every 12-bit value, so a group of three bytes takes
// two lookups rather than four.
constexpr std::array<std::array<std::uint8_t, 2>, 4096> makePairTable()
{
    std::array<std::array<std::uint8_t, 2>, 4096> table{};
    for (std::size_t value = 0; value < 4096; ++value)
        table[value] = {static_cast<std::uint8_t>(alphabet[value >> 6]),
                        static_cast<std::uint8_t>(alphabet[value & 63])};
    return table;
}
constexpr std::array<std::array<std::uint8_t, 2>, 4096> pairTable = makePairTable();

// The same pairs as UTF-16 code units, for text written into a QString.
constexpr std::array<std::array<char16_t, 2>, 4096> makeWidePairTable()
{
    std::array<std::array<char16_t, 2>, 4096> table{};
    for (std::size_t value = 0; value < 4096; ++value)
        table[value]
            = {static_cast<char16_t>(pairTable[value][0]), static_cast<char16_t>(pairTable[value][1])};
    return table;
}
constexpr std::array<std::array<char16_t, 2>, 4096> widePairTable = makeWidePairTable();

template <typename Char>
constexpr const std::array<std::array<Char, 2>, 4096>& pairsOf()
{
    if constexpr (sizeof(Char) == 1)
        return pairTable;
    else
        return widePairTable;
}

constexpr std::uint64_t maximumSize = std::numeric_limits<std::int32_t>::max();

constexpr std::int32_t toSize(std::uint64_t size)
{
    return size > maximumSize ? -1 : static_cast<std::int32_t>(size);
}

#if defined(TEXTDES_BASE64_SIMD)
// __builtin_cpu_supports also checks that the system saves the AVX registers.
Base64Path detectWidestPath()
{
    __builtin_cpu_init(); // in case the first call comes from a static constructor
    if (__builtin_cpu_supports("avx2"))
        return Base64Path::Avx2;
    if (__builtin_cpu_supports("ssse3"))
        return Base64Path::Ssse3;
    return Base64Path::Scalar;
}
#else
Base64Path detectWidestPath()
{
    return Base64Path::Scalar;
}
#endif

Base64Path widestPath()
{
    static const Base64Path path = detectWidestPath();
    return path;
}

std::atomic<Base64Path>& chosenPath()
{
    static std::atomic<Base64Path> chosen{widestPath()};
    return chosen;
}

// The kernels of the path in use, or none for the scalar code alone.
const base64simd::Kernels* kernels()
{
#if defined(TEXTDES_BASE64_SIMD)
    switch (chosenPath().load(std::memory_order_relaxed)) {
    case Base64Path::Avx2:
        return &base64simd::avx2Kernels();
    case Base64Path::Ssse3:
        return &base64simd::ssse3Kernels();
    case Base64Path::Scalar:
        break;
    }
#endif
    return nullptr;
}

} // namespace

Base64Path base64Path()
{
    return chosenPath().load(std::memory_order_relaxed);
}

Base64Path base64WidestPath()
{
    return widestPath();
}

bool base64UsePath(Base64Path path)
{
    if (static_cast<int>(path) > static_cast<int>(widestPath()))
        return false;
    chosenPath().store(path, std::memory_order_relaxed);
    return true;
}

// Both rules work in 64 bits on lengths already known to fit 32, so nothing wraps.
std::int32_t base64EncodedSize(std::size_t length)
{
    return length > maximumSize ? -1 : toSize(4 * ((std::uint64_t{length} + 2) / 3));
}

std::int32_t base64DecodedSize(std::size_t length)
{
    return length > maximumSize ? -1 : toSize(3 * (std::uint64_t{length} / 4));
}

namespace {

// The encoder's body for either width of output character.
template <typename Char>
void encodeInto(const std::uint8_t* bytes, std::size_t n, Char* out)
{
    const std::size_t whole = n - n % 3;
    const auto put = [&out](unsigned value) { *out++ = static_cast<Char>(alphabet[value & 63]); };
    const auto& pairs = pairsOf<Char>();
    const auto putPair
        = [](Char* at, const std::array<Char, 2>& pair) { std::memcpy(at, pair.data(), sizeof pair); };

    std::size_t i = 0;
    // Two groups at a time from one eight-byte read (its last two bytes are
    // not used, and are always there while i + 8 <= n).
    for (; i + 8 <= n; i += 6, out += 8) {
        const std::uint8_t* in = bytes + i;
        const std::uint64_t word = std::uint64_t{in[0]} << 56 | std::uint64_t{in[1]} << 48
            | std::uint64_t{in[2]} << 40 | std::uint64_t{in[3]} << 32 | std::uint64_t{in[4]} << 24
            | std::uint64_t{in[5]} << 16 | std::uint64_t{in[6]} << 8 | std::uint64_t{in[7]};
        putPair(out, pairs[word >> 52]);
        putPair(out + 2, pairs[word >> 40 & 4095]);
        putPair(out + 4, pairs[word >> 28 & 4095]);
        putPair(out + 6, pairs[word >> 16 & 4095]);
    }
    for (; i < whole; i += 3, out += 4) {
        const unsigned group = unsigned{bytes[i]} << 16 | unsigned{bytes[i + 1]} << 8 | bytes[i + 2];
        putPair(out, pairs[group >> 12]);
        putPair(out + 2, pairs[group & 4095]);
    }
    if (n % 3 == 1) {
        put(bytes[whole] >> 2);
        put((bytes[whole] & 3u) << 4);
        *out++ = '=';
        *out++ = '=';
    } else if (n % 3 == 2) {
        put(bytes[whole] >> 2);
        put((bytes[whole] & 3u) << 4 | bytes[whole + 1] >> 4);
        put((bytes[whole + 1] & 15u) << 2);
        *out++ = '=';
    }
}

// The lenient decoder's table: an alphabet character's value, and no bits
// for any other byte.
constexpr std::array<std::uint8_t, 256> makeLenientTable()
{
    std::array<std::uint8_t, 256> table = decodeTable;
    for (auto& entry : table)
        entry = static_cast<std::uint8_t>(entry & 63u);
    return table;
}
constexpr std::array<std::uint8_t, 256> lenientTable = makeLenientTable();

// The lenient decoder's body, a group's 24 bits at a time. Of UTF-16 code
// units it takes the low byte, and tells in `foreign` whether any was 0x80
// or above.
template <typename Char>
void decodeLenientlyInto(const Char* in, std::size_t groups, std::uint8_t* out, bool& foreign)
{
    unsigned any = 0;
    for (std::size_t g = 0; g < groups; ++g, in += 4, out += 3) {
        if constexpr (sizeof(Char) > 1)
            any |= unsigned{in[0]} | in[1] | in[2] | in[3];
        const std::uint32_t bits = std::uint32_t{lenientTable[static_cast<std::uint8_t>(in[0])]} << 18
            | std::uint32_t{lenientTable[static_cast<std::uint8_t>(in[1])]} << 12
            | std::uint32_t{lenientTable[static_cast<std::uint8_t>(in[2])]} << 6
            | lenientTable[static_cast<std::uint8_t>(in[3])];
        out[0] = static_cast<std::uint8_t>(bits >> 16);
        out[1] = static_cast<std::uint8_t>(bits >> 8);
        out[2] = static_cast<std::uint8_t>(bits);
    }
    if (any >= 0x80)
        foreign = true;
}

// The kernels first where the path has them, the scalar code for the rest.
template <typename Char>
void encode(const std::uint8_t* bytes, std::size_t n, Char* out)
{
    std::size_t done = 0;
    if (const base64simd::Kernels* vector = kernels()) {
        if constexpr (sizeof(Char) == 1)
            done = vector->encode(bytes, n, out);
        else
            done = vector->encodeWide(bytes, n, out);
    }
    encodeInto(bytes + done, n - done, out + done / 3 * 4);
}

template <typename Char>
bool decodeLeniently(const Char* in, std::size_t groups, std::uint8_t* out)
{
    bool foreign = false;
    std::size_t done = 0;
    if (const base64simd::Kernels* vector = kernels()) {
        if constexpr (sizeof(Char) == 1)
            done = vector->decodeLenient(in, groups, out);
        else
            done = vector->decodeLenientWide(in, groups, out, foreign);
    }
    decodeLenientlyInto(in + 4 * done, groups - done, out + 3 * done, foreign);
    return !foreign;
}

} // namespace

ByteVector base64Encode(const ByteVector& bytes)
{
    ByteVector text = makeByteVector(base64EncodedSize(bytes));
    encode(bytes.data(), bytes.size(), text.data());
    return text;
}

void base64EncodeInto(const std::uint8_t* bytes, std::size_t length, std::uint8_t* text)
{
    encode(bytes, length, text);
}

void base64EncodeInto(const std::uint8_t* bytes, std::size_t length, char16_t* text)
{
    encode(bytes, length, text);
}

bool base64DecodeInto(const char16_t* text, std::size_t length, std::uint8_t* bytes)
{
    return decodeLeniently(text, length / 4, bytes);
}

ByteVector base64Decode(const ByteVector& text, std::int32_t& decodedSize)
{
    decodedSize = base64DecodedSize(text);
    ByteVector bytes = makeByteVector(decodedSize);
    decodeLeniently(text.data(), text.size() / 4, bytes.data());
    return bytes;
}

namespace {

constexpr bool isLineBreak(std::uint8_t c)
{
    return c == '\r' || c == '\n';
}

} // namespace

std::size_t Base64StrictDecoder::feed(const std::uint8_t* text, std::size_t length, std::uint8_t* bytes)
{
    std::uint8_t* target = bytes;
    const auto putGroup = [&target](unsigned e0, unsigned e1, unsigned e2, unsigned e3) {
        target[0] = static_cast<std::uint8_t>(e0 << 2 | e1 >> 4);
        target[1] = static_cast<std::uint8_t>((e1 & 15u) << 4 | e2 >> 2);
        target[2] = static_cast<std::uint8_t>((e2 & 3u) << 6 | e3);
        target += 3;
    };
    const auto fail = [this](Base64Error error, std::size_t position, std::uint8_t character = 0) {
        m_error = {error, position, character};
        m_state = State::Failed;
    };

    std::size_t i = 0;
    while (i < length && m_state != State::Failed) {
        // Whole groups of alphabet characters, the common case. Every entry
        // outside the alphabet is 64, so one test sees any of the four.
        if (m_state == State::Data && m_filled == 0) {
            if (const base64simd::Kernels* vector = kernels()) {
                const std::size_t read = vector->decodeStrict(text + i, length - i, target);
                i += read;
                target += read / 4 * 3;
            }
            for (; i + 4 <= length; i += 4) {
                const unsigned e0 = decodeTable[text[i]];
                const unsigned e1 = decodeTable[text[i + 1]];
                const unsigned e2 = decodeTable[text[i + 2]];
                const unsigned e3 = decodeTable[text[i + 3]];
                if (((e0 | e1 | e2 | e3) & 64u) != 0)
                    break;
                putGroup(e0, e1, e2, e3);
            }
            if (i == length)
                break;
        }

        const std::uint8_t c = text[i];
        const std::size_t position = m_position + i;
        ++i;
        switch (m_state) {
        case State::Data: {
            if (isLineBreak(c))
                break;
            const unsigned value = decodeTable[c];
            if (value < 64) {
                m_values[m_filled++] = static_cast<std::uint8_t>(value);
                m_lastData = position;
                if (m_filled == 4) {
                    putGroup(m_values[0], m_values[1], m_values[2], m_values[3]);
                    m_filled = 0;
                }
                break;
            }
            if (c != '=') {
                fail(Base64Error::Alphabet, position, c);
                break;
            }
            // "=" closes the text: in the third or fourth place of the last
            // group, then nothing but line breaks, which may also stand
            // between the two "=" of a pair as between any characters.
            if (m_filled < 2) {
                fail(Base64Error::Padding, position);
                break;
            }
            m_firstPad = position;
            m_state = m_filled == 2 ? State::SecondPad : State::Closed;
            break;
        }
        case State::SecondPad:
            if (c == '=')
                m_state = State::Closed;
            else if (!isLineBreak(c))
                fail(Base64Error::Padding, m_firstPad);
            break;
        case State::Closed:
            if (!isLineBreak(c))
                fail(Base64Error::Padding, c == '=' ? position : m_firstPad);
            break;
        case State::Failed:
            break;
        }
    }
    m_position += length;
    return static_cast<std::size_t>(target - bytes);
}

Base64Decoding Base64StrictDecoder::finish(std::uint8_t* bytes, std::size_t& written)
{
    written = 0;
    switch (m_state) {
    case State::Failed:
        return m_error;
    case State::Data:
        if (m_filled != 0)
            return {Base64Error::Length, m_position};
        return {};
    case State::SecondPad:
        return {Base64Error::Length, m_position};
    case State::Closed:
        break;
    }
    const std::size_t pads = 4 - m_filled;
    const unsigned unused = pads == 2 ? m_values[1] & 15u : m_values[2] & 3u;
    if (unused != 0)
        return {Base64Error::UnusedBits, m_lastData};
    // The closing group's bytes, the last one or two short of three.
    const unsigned e2 = pads == 1 ? m_values[2] : 0u;
    bytes[0] = static_cast<std::uint8_t>(m_values[0] << 2 | m_values[1] >> 4);
    bytes[1] = static_cast<std::uint8_t>((m_values[1] & 15u) << 4 | e2 >> 2);
    written = 3 - pads;
    return {};
}

Base64Decoding base64DecodeStrict(const std::uint8_t* text, std::size_t length, ByteVector& bytes)
{
    bytes.clear();
    // Room for every character as data; line breaks and padding make it less.
    ByteVector out(length / 4 * 3 + 3);
    Base64StrictDecoder decoder;
    const std::size_t fed = decoder.feed(text, length, out.data());
    std::size_t closing = 0;
    const Base64Decoding decoding = decoder.finish(out.data() + fed, closing);
    if (decoding.error != Base64Error::None)
        return decoding;
    out.resize(fed + closing);
    bytes = std::move(out);
    return {};
}

} // namespace textdes
