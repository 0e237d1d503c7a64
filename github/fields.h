// The fields of the records under the JSON names they answer to, and which field a member's key
// names.
#ifndef ISSUE_REPORT_GITHUB_FIELDS_H_
#define ISSUE_REPORT_GITHUB_FIELDS_H_

#include <cstdint>
#include <span>
#include <string_view>

namespace github {

enum class Field : std::uint8_t {
  kNone,
  kTotalCount,
  kItems,
  kItemElement,  // not a field: an element of Items
  kNumber,
  kIssueHTMLURL,
  kTitle,
  kState,
  kUser,
  kCreatedAt,
  kBody,
  kLogin,
  kUserHTMLURL,
};

struct FieldName {
  std::string_view json_name;
  Field field;
};

// Each record's fields in declaration order, under the JSON name each answers to.
inline constexpr FieldName kResultFields[] = {{"total_count", Field::kTotalCount},
                                              {"Items", Field::kItems}};
inline constexpr FieldName kIssueFields[] = {
    {"Number", Field::kNumber}, {"html_url", Field::kIssueHTMLURL},
    {"Title", Field::kTitle},   {"State", Field::kState},
    {"User", Field::kUser},     {"created_at", Field::kCreatedAt},
    {"Body", Field::kBody}};
inline constexpr FieldName kUserFields[] = {{"Login", Field::kLogin},
                                            {"html_url", Field::kUserHTMLURL}};

// Returns the first of `fields` whose JSON name equals `key` under the case rule, or kNone.
Field fieldNamedInAnyCase(std::string_view key, std::span<const FieldName> fields);

// Returns the field of `fields` that a member named `key` fills: the one whose JSON name is `key`
// exactly, else the first equal to it under the case rule; kNone when there is none.
inline Field fieldNamed(std::string_view key, std::span<const FieldName> fields) {
  for (const FieldName& f : fields) {
    if (f.json_name == key) return f.field;
  }
  return fieldNamedInAnyCase(key, fields);
}

}  // namespace github

#endif  // ISSUE_REPORT_GITHUB_FIELDS_H_
