// SPDX-License-Identifier: MIT

#ifdef _WIN32
#define _CRT_RAND_S // rand_s, from the C runtime every MinGW program links
#endif

#include "core/memory/system_random.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <stdlib.h>
#elif defined(__linux__)
#include <sys/random.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace textdes {

// Fills the buffer by the one path compiled in for the platform: random words on Windows,
// getrandom() on Linux, reads of a device file elsewhere. The two Unix loops count the bytes
// received and ask again for the rest, so a short result leaves no gap.
void systemRandom(std::uint8_t* bytes, std::size_t size)
{
#ifdef _WIN32
    for (std::size_t i = 0; i < size; i += sizeof(unsigned int)) {
        unsigned int word = 0;
        if (rand_s(&word) != 0)
            std::abort();
        // At a size of 10 the third word, at offset 8, gives only 2 bytes, so nothing is written
        // past the end.
        std::memcpy(bytes + i, &word, size - i < sizeof word ? size - i : sizeof word);
    }
#elif defined(__linux__)
    for (std::size_t done = 0; done < size;) {
        const ssize_t got = getrandom(bytes + done, size - done, 0);
        if (got < 0 && errno != EINTR)
            std::abort();
        if (got > 0)
            done += static_cast<std::size_t>(got);
    }
#else
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t got = ::read(fd, bytes + done, size - done);
        if (got <= 0 && errno != EINTR)
            std::abort();
        if (got > 0)
            done += static_cast<std::size_t>(got);
    }
    ::close(fd);
#endif
}

} // namespace textdes
