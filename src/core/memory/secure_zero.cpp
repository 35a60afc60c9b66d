// SPDX-License-Identifier: MIT

#include "core/memory/secure_zero.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(TEXTDES_HAVE_EXPLICIT_BZERO)
#include <string.h>
#endif

namespace textdes {

void secureZero(void* data, std::size_t size) noexcept
{
    if (data == nullptr || size == 0)
        return;
#if defined(_WIN32)
    SecureZeroMemory(data, size);
#elif defined(TEXTDES_HAVE_EXPLICIT_BZERO)
    explicit_bzero(data, size);
#else
    // Stores through a volatile pointer are observable, so none is dropped.
    volatile auto* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = 0;
#endif
}

} // namespace textdes
