// The instruction sets of each vector level, as the compiler's target option names them, with
// the pragmas that compile code for them (base/target_pragma.h). Macros: a target pragma takes
// only a string literal, and the level table (json/vector_level.h) reads the same strings to ask
// the processor (base/cpu_features.h).
#ifndef ISSUE_REPORT_JSON_VECTOR_FEATURES_H_
#define ISSUE_REPORT_JSON_VECTOR_FEATURES_H_

#include "base/target_pragma.h"

#define ISSUE_REPORT_SSE2_FEATURES "sse2"
#define ISSUE_REPORT_AVX2_FEATURES "avx2,bmi,bmi2,pclmul,popcnt"
#define ISSUE_REPORT_AVX512_FEATURES "avx512f,avx512bw,avx2,bmi,bmi2,pclmul,popcnt"

#endif  // ISSUE_REPORT_JSON_VECTOR_FEATURES_H_
