// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>

namespace textdes {

// Advice for fresh storage of `size` bytes at `data` that is about to be
// written whole, such as a long result just allocated: where the system has
// transparent huge pages on request (Linux's "madvise" mode), its aligned
// 2 MiB stretches are asked for as huge pages, so that the first writes
// fault 512 times less often. The C library maps blocks of 32 MiB and up
// afresh from the kernel on each allocation; measured on a KVM guest, the
// faults of 4 KiB pages doubled the time per byte of a 16 MiB DESDecrypt.
// Changes nothing else, and does nothing elsewhere or for short storage.
// The kernel may take longer for the first huge pages a system hands out
// (on that guest a first 512 MiB once took seconds, as memory the host had
// not yet backed); from then on 36 ms against 255 ms for 4 KiB pages.
void adviseFreshPages(void* data, std::size_t size) noexcept;

} // namespace textdes
