// SPDX-License-Identifier: MIT
//
// Loaded with LD_PRELOAD: makes one call of write, close, fdatasync, fsync or
// rename fail, the one named by TEXTDES_FAULT ("write:2", the second), with
// EIO. Only calls on files inside TEXTDES_FAULT_DIR count, and for write
// and close only descriptors open for writing, so that the program's own
// loading and reading go on. Says on standard error which call it failed.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool inFolder(const char* path)
{
    const char* folder = std::getenv("TEXTDES_FAULT_DIR");
    return folder != nullptr && path != nullptr && std::strncmp(path, folder, std::strlen(folder)) == 0;
}

bool writtenFileInFolder(int descriptor)
{
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char target[PATH_MAX];
    const ssize_t size = readlink(link, target, sizeof target - 1);
    if (size <= 0)
        return false;
    target[size] = '\0';
    return inFolder(target);
}

// Whether this call of `name` is the one to fail; counts the calls.
bool failsNow(const char* name)
{
    const char* fault = std::getenv("TEXTDES_FAULT");
    const std::size_t length = std::strlen(name);
    if (fault == nullptr || std::strncmp(fault, name, length) != 0 || fault[length] != ':')
        return false;
    static int calls = 0;
    if (++calls != std::atoi(fault + length + 1))
        return false;
    const char message[] = "textdes-fault: injected\n";
    [[maybe_unused]] const ssize_t said
        = real<ssize_t (*)(int, const void*, size_t)>("write")(STDERR_FILENO, message, sizeof message - 1);
    errno = EIO;
    return true;
}

} // namespace

extern "C" {

ssize_t write(int descriptor, const void* data, size_t size)
{
    if (writtenFileInFolder(descriptor) && failsNow("write"))
        return -1;
    return real<ssize_t (*)(int, const void*, size_t)>("write")(descriptor, data, size);
}

// As Linux closes it: the descriptor is gone whatever close() says.
int close(int descriptor)
{
    const bool fails = writtenFileInFolder(descriptor) && failsNow("close");
    const int closed = real<int (*)(int)>("close")(descriptor);
    if (fails) {
        errno = EIO;
        return -1;
    }
    return closed;
}

int fdatasync(int descriptor)
{
    if (writtenFileInFolder(descriptor) && failsNow("fdatasync"))
        return -1;
    return real<int (*)(int)>("fdatasync")(descriptor);
}

int fsync(int descriptor)
{
    if (writtenFileInFolder(descriptor) && failsNow("fsync"))
        return -1;
    return real<int (*)(int)>("fsync")(descriptor);
}

int rename(const char* from, const char* to)
{
    if (inFolder(to) && failsNow("rename"))
        return -1;
    return real<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (inFolder(to) && failsNow("rename"))
        return -1;
    return real<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    if (inFolder(to) && failsNow("rename"))
        return -1;
    return real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromFolder, from,
                                                                                    toFolder, to, flags);
}

} // extern "C"
