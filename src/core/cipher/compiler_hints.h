// SPDX-License-Identifier: MIT

#pragma once

// How the hot code is to be compiled, where the compiler takes hints.
//
// Short loops with fixed counts (over blocks, groups of bits, subkeys) are
// unrolled whole, so that values stay in registers and shifts are constants.
// The loop over the rounds is left rolled: whole, it makes GCC's code for
// several blocks at once slower.
//
// The CBC chain is inlined into its caller, where GCC keeps the round
// function's halves in registers whose second byte it can read directly; on
// its own it copies one more register each round.
#if defined(__GNUC__)
#define TEXTDES_UNROLLED _Pragma("GCC unroll 16")
#define TEXTDES_INLINED [[gnu::always_inline]] inline
#else
#define TEXTDES_UNROLLED
#define TEXTDES_INLINED inline
#endif
