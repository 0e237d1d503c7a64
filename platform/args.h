// The argument words of the command line.
#ifndef ISSUE_REPORT_PLATFORM_ARGS_H_
#define ISSUE_REPORT_PLATFORM_ARGS_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Returns the words of a Windows command line, converted to UTF-8 (an unpaired surrogate
// becomes U+FFFD). Spaces and tabs separate words outside double-quoted runs; backslashes
// count only before a double quote, where each pair gives one backslash and an odd one makes
// the quote literal; "" inside a run gives a quote and closes the run. An empty command line
// gives `program_path` as the only word; one of spaces and tabs alone gives no words.
std::vector<std::string> splitCommandLine(std::u16string_view command_line,
                                          std::string_view program_path);

// Returns the argument words, the program's name first: on Windows split from the process's
// command line by splitCommandLine (argc and argv unused), elsewhere as the process received them.
std::vector<std::string> argumentWords(int argc, char** argv);

}  // namespace platform

#endif  // ISSUE_REPORT_PLATFORM_ARGS_H_
