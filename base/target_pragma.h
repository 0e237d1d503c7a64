// Pragmas that compile code for instruction sets beyond the build's own, for the files that hold
// one vector level of a routine each. Macros: a target pragma takes only a string literal.
#ifndef ISSUE_REPORT_BASE_TARGET_PRAGMA_H_
#define ISSUE_REPORT_BASE_TARGET_PRAGMA_H_

#define ISSUE_REPORT_PRAGMA_TEXT_(...) #__VA_ARGS__
#define ISSUE_REPORT_PRAGMA_TEXT(...) ISSUE_REPORT_PRAGMA_TEXT_(__VA_ARGS__)

#if defined(__clang__)
#define ISSUE_REPORT_TARGET_PUSH_(features) \
  _Pragma(ISSUE_REPORT_PRAGMA_TEXT(         \
      clang attribute push(__attribute__((target(features))), apply_to = function)))
#define ISSUE_REPORT_TARGET_END _Pragma("clang attribute pop")
#else
#define ISSUE_REPORT_TARGET_PUSH_(features) \
  _Pragma("GCC push_options") _Pragma(ISSUE_REPORT_PRAGMA_TEXT(GCC target(features)))
#define ISSUE_REPORT_TARGET_END _Pragma("GCC pop_options")
#endif

// Compiles every function after it, up to ISSUE_REPORT_TARGET_END, for `features` (a string
// literal in the compiler's target syntax); whatever is included in between is compiled for them
// too. Also defines kTargetFeatures, `features` as a constant of the file, so that a test can
// hold a level's run-time check against what its file is compiled for (in C++ the compiler's
// own macros do not show the features of a target pragma). Every file that uses it must hand the
// constant to such a check: clang's build, with warnings as errors, refuses one that never reads
// it.
#define ISSUE_REPORT_TARGET_BEGIN(features) \
  ISSUE_REPORT_TARGET_PUSH_(features) constexpr char kTargetFeatures[] = features;

#endif  // ISSUE_REPORT_BASE_TARGET_PRAGMA_H_
