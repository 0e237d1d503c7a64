// The instruction sets of each vector level, as the compiler's target option names them, and the
// pragmas that compile code for them. Macros: a target pragma takes only a string literal, and
// the level table (json/vector_level.h) reads the same strings to ask the processor.
#ifndef ISSUE_REPORT_JSON_VECTOR_FEATURES_H_
#define ISSUE_REPORT_JSON_VECTOR_FEATURES_H_

#define ISSUE_REPORT_SSE2_FEATURES "sse2"
#define ISSUE_REPORT_AVX2_FEATURES "avx2,bmi,bmi2,pclmul,popcnt"
#define ISSUE_REPORT_AVX512_FEATURES "avx512f,avx512bw,avx2,bmi,bmi2,pclmul,popcnt"

#define ISSUE_REPORT_PRAGMA_TEXT_(...) #__VA_ARGS__
#define ISSUE_REPORT_PRAGMA_TEXT(...) ISSUE_REPORT_PRAGMA_TEXT_(__VA_ARGS__)

// Compiles every function after it, up to ISSUE_REPORT_TARGET_END, for `features`; whatever is
// included in between is compiled for them too.
#if defined(__clang__)
#define ISSUE_REPORT_TARGET_BEGIN(features) \
  _Pragma(ISSUE_REPORT_PRAGMA_TEXT(         \
      clang attribute push(__attribute__((target(features))), apply_to = function)))
#define ISSUE_REPORT_TARGET_END _Pragma("clang attribute pop")
#else
#define ISSUE_REPORT_TARGET_BEGIN(features) \
  _Pragma("GCC push_options") _Pragma(ISSUE_REPORT_PRAGMA_TEXT(GCC target(features)))
#define ISSUE_REPORT_TARGET_END _Pragma("GCC pop_options")
#endif

#endif  // ISSUE_REPORT_JSON_VECTOR_FEATURES_H_
