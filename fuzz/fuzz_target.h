// The entry point that every fuzz target defines and that libFuzzer or replay_main.cc calls.
#ifndef ISSUE_REPORT_FUZZ_FUZZ_TARGET_H_
#define ISSUE_REPORT_FUZZ_FUZZ_TARGET_H_

#include <cstddef>
#include <cstdint>

// Runs one input through the target's checks. Returns 0; a violated check ends the process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#endif  // ISSUE_REPORT_FUZZ_FUZZ_TARGET_H_
