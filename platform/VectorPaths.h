#pragma once

// The vector instruction sets the byte searches and the UTF-8 check may use, for the files that hold them.

// MSVC defines no __SSE2__, but every x64 processor and every x86 one it targets by /arch:SSE2 has it.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define FUNDTAGE_SSE2 1
#include <emmintrin.h>
#endif

// GCC and Clang compile single functions for AVX2 and let the program ask the processor whether it has it.
// The vector paths stay apart: code for one instruction set cannot be shared with another's.
#if defined(FUNDTAGE_SSE2) && (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define FUNDTAGE_AVX2 1
#include <immintrin.h>
#define FUNDTAGE_TARGET_AVX2 __attribute__((target("avx2")))
#endif

namespace TextSearch {
// Whether a path may be taken now: the processor has it and no narrower one is forced.
bool useAvx2();
bool useSse2();
} // namespace TextSearch
