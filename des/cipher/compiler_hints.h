#pragma once

// Short loops with fixed counts (over blocks, groups of bits, subkeys) are
// unrolled whole, so that values stay in registers and shifts are constants.
// The loop over the rounds is left rolled: whole, it makes GCC's code for
// several blocks at once slower.
#if defined(__GNUC__)
#define TEXTDES_UNROLLED _Pragma("GCC unroll 16")
#else
#define TEXTDES_UNROLLED
#endif
