/*
 * Runs splitCommandLine over a table of command lines and compares the words with those expected;
 * a mismatch is reported and the remaining rows still run.
 */
#include "platform/args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

struct SplitCase {
  std::string_view name;
  std::u16string_view command_line;
  std::vector<std::string> words;
};

// In "doubled quote then more", the doubled quote yields a literal quote and closes the run, so b
// lies outside it; the next quote opens a new run that keeps the blank, giving a"b c as one word.
const SplitCase kSplitCases[] = {
    {"plain words", u"prog a b", {"prog", "a", "b"}},
    {"runs of blanks", u"  prog \t a\t\tb  ", {"prog", "a", "b"}},
    {"quoted spaces", u"prog \"repo:x is:open\" c", {"prog", "repo:x is:open", "c"}},
    {"run inside a word", u"prog a\"b c\"d", {"prog", "ab cd"}},
    {"run left open", u"prog \"a b", {"prog", "a b"}},
    {"two backslashes and a quote", u"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
    {"three backslashes and a quote", u"prog a\\\\\\\"b", {"prog", "a\\\"b"}},
    {"one backslash and a quote", u"prog \\\"", {"prog", "\""}},
    {"backslash before a letter", u"prog a\\b", {"prog", "a\\b"}},
    {"backslashes before a blank", u"prog a\\\\ b", {"prog", "a\\\\", "b"}},
    {"backslash at the end", u"prog a\\", {"prog", "a\\"}},
    {"doubled quote in a run", u"prog \"a\"\" b", {"prog", "a\"", "b"}},
    {"doubled quote then more", u"prog \"a\"\"b\" c", {"prog", "a\"b c"}},
    {"empty word", u"prog \"\" x", {"prog", "", "x"}},
    {"program name quoted", u"\"C:\\Program Files\\ir.exe\" x", {"C:\\Program Files\\ir.exe", "x"}},
    {"blanks only", u" \t ", {}},
    {"empty command line", u"", {"C:\\bin\\issue-report.exe"}},
    {"non-ascii", u"prog caf\u00e9 \U0001F600", {"prog", "caf\xC3\xA9", "\xF0\x9F\x98\x80"}},
    {"unpaired surrogates", u"prog a\xD800 \xDC00z", {"prog", "a\xEF\xBF\xBD", "\xEF\xBF\xBDz"}},
};

TEST(SplitCommandLine, Table) {
  for (const SplitCase& c : kSplitCases) {
    // The rows share one expectation, so the trace tells which one failed.
    SCOPED_TRACE(c.name);
    // The fallback path is expected back only for the empty command line; blanks alone yield no
    // words.
    EXPECT_EQ(splitCommandLine(c.command_line, "C:\\bin\\issue-report.exe"), c.words);
  }
}

}  // namespace
}  // namespace platform
