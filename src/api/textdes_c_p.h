// SPDX-License-Identifier: MIT

#pragma once

// What the C interface's entry points share: the key handle, statuses as C has them, a
// guard that lets no exception out, the options checked, and a caller's
// bytes seen as a byte array.

#include <textdes/options.h>
#include <textdes/status.h>
#include <textdes/textdes.h>
#include <textdes/textdes_c.h>

#include <QByteArray>

#include <array>
#include <climits>
#include <cstddef>
#include <new>
#include <optional>
#include <stdexcept>

// A handle is the reporting API's key itself.
struct textdes_key {
    textdes::Key key;
};

namespace textdes::c_interface {

inline textdes_status cStatus(textdes::Status status)
{
    return static_cast<textdes_status>(status);
}

// Every entry point runs its body here, so that nothing thrown inside, by
// Qt's allocations or the standard library's, reaches a C caller.
template <typename Body>
inline textdes_status guarded(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return TEXTDES_OUT_OF_MEMORY;
    } catch (const std::length_error&) {
        return TEXTDES_OUT_OF_MEMORY;
    } catch (...) {
        return TEXTDES_INTERNAL_ERROR;
    }
}

// The room a later version gives meaning to must be zero now, so that a
// caller who sets it learns that this version would ignore it.
template <typename Struct>
bool reservedZero(const Struct& options)
{
    for (const int slot : options.reserved)
        if (slot != 0)
            return false;
    for (const void* slot : options.reserved_pointers)
        if (slot != nullptr)
            return false;
    return true;
}

inline std::optional<textdes::Options> optionsOf(const textdes_options* options)
{
    textdes::Options chosen;
    if (options == nullptr)
        return chosen;
    if (!reservedZero(*options))
        return std::nullopt;
    if (options->mode != TEXTDES_CBC && options->mode != TEXTDES_ECB)
        return std::nullopt;
    if (options->padding < TEXTDES_PKCS5 || options->padding > TEXTDES_ISO10126_PADDING)
        return std::nullopt;
    if (options->encoding < TEXTDES_BASE64 || options->encoding > TEXTDES_RAW)
        return std::nullopt;
    chosen.mode = options->mode == TEXTDES_ECB ? textdes::Mode::ECB : textdes::Mode::CBC;
    constexpr std::array<textdes::Padding, 6> paddings
        = {textdes::Padding::PKCS5, textdes::Padding::Zero, textdes::Padding::Bit,
           textdes::Padding::None,  textdes::Padding::X923, textdes::Padding::ISO10126};
    chosen.padding = paddings[static_cast<std::size_t>(options->padding)];
    constexpr std::array<textdes::Encoding, 5> encodings
        = {textdes::Encoding::Base64, textdes::Encoding::Base64Lines, textdes::Encoding::Base64Url,
           textdes::Encoding::Hex, textdes::Encoding::Raw};
    chosen.encoding = encodings[static_cast<std::size_t>(options->encoding)];
    return chosen;
}

// Qt 5 sizes its containers with int.
inline bool fits(std::size_t size)
{
    return size <= static_cast<std::size_t>(INT_MAX);
}

inline bool readable(const void* data, std::size_t size)
{
    return data != nullptr || size == 0;
}

// The bytes without a copy; the caller's buffer outlives the array.
inline QByteArray viewOf(const void* data, std::size_t size)
{
    return size == 0 ? QByteArray()
                     : QByteArray::fromRawData(static_cast<const char*>(data), static_cast<int>(size));
}

} // namespace textdes::c_interface
