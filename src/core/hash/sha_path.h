// SPDX-License-Identifier: MIT

#pragma once

// Which compression SHA-1 and SHA-256 run: the portable scalar code, the
// reference, or the processor's SHA instructions (x86 SHA-NI), chosen on
// first use where the build and the processor have them. SHA-512 has no
// such instructions here and is always scalar.

#include <cstdint>

namespace textdes {

enum class ShaPath : std::uint8_t { Scalar, Instructions };

// The path in use, and the widest this build and processor can run.
ShaPath shaPath();
ShaPath shaWidestPath();
// For tests and benchmarks, which run every path on one machine: every
// later derivation of any thread uses `path`. False, changing nothing, for
// a path that cannot run here.
bool shaUsePath(ShaPath path);

} // namespace textdes
