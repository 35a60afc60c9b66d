// SPDX-License-Identifier: MIT

#pragma once

// A status's words as written, before translation: statusText translates
// them, the C interface hands them out as they are (its texts are static C
// strings, the same in every program).

#include <textdes/status.h>

namespace textdes {

// Null for a value that is no status.
const char* untranslatedStatusText(Status status);

} // namespace textdes
