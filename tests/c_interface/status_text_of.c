/* SPDX-License-Identifier: MIT */

/* An int handed over as the status, as a caller in C, C#, Python or Rust
   hands one over: C converts any int to the enum, whose type is int. */

#include <textdes/textdes_c.h>

const char* statusTextOfInt(int value);

const char* statusTextOfInt(int value)
{
    return textdes_status_text((textdes_status)value);
}
