// The invented content that generated search answers are made of: repositories, accounts,
// labels, milestones, titles and pieces of issue bodies. Texts meant for JSON strings are held
// already escaped, exactly as they appear between the quotes.
#ifndef ISSUE_REPORT_BENCH_ANSWER_TEXT_H_
#define ISSUE_REPORT_BENCH_ANSWER_TEXT_H_

#include <cstddef>
#include <span>
#include <string_view>

namespace bench {

// An author or assignee; a bot has the "[bot]" suffix in its login.
struct AccountText {
  std::string_view login;
  bool bot;
};

// A repository label. `path_name` is the name as it appears in the label's URL path; an empty
// `description` is written as null.
struct LabelText {
  std::string_view name;
  std::string_view path_name;
  std::string_view color;
  std::string_view description;
  bool is_default;
};

// A milestone's title and description (escaped).
struct MilestoneText {
  std::string_view title;
  std::string_view description;
};

// Returns "owner/name" of every repository that issues come from.
std::span<const std::string_view> repositoryNames();

// Returns the accounts that open, and are assigned, issues.
std::span<const AccountText> accountTexts();

// Returns the label set shared by all repositories.
std::span<const LabelText> labelTexts();

// Returns the milestones shared by all repositories.
std::span<const MilestoneText> milestoneTexts();

// Returns issue titles, escaped.
std::span<const std::string_view> titleTexts();

// Returns pieces of markdown that bodies are put together from, escaped; each piece is one
// paragraph, list, code block or log excerpt.
std::span<const std::string_view> bodyParts();

// Returns how many UTF-8 bytes the escaped string contents `escaped` stand for once unescaped.
// `escaped` must be well-formed: valid UTF-8 and complete escapes.
std::size_t unescapedSize(std::string_view escaped);

}  // namespace bench

#endif  // ISSUE_REPORT_BENCH_ANSWER_TEXT_H_
