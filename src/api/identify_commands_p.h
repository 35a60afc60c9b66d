// SPDX-License-Identifier: MIT

#pragma once

// What each candidate prints: the textdes options and the openssl enc
// command that decrypt it.

#include "core/memory/byte_vector.h"

#include <textdes/identify.h>

namespace textdes {

// The textdes options and the openssl enc command of a candidate; the key
// and IV go as hex, the bytes the dialect turned them into.
void describe(Candidate& candidate, const ByteVector& key, const ByteVector& iv, const KeyMaterial& material);

} // namespace textdes
