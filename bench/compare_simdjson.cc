// simdjson On-Demand, through its public API: the fields are taken as the object iteration meets
// them, keys compared unescaped, strings copied out of the parser's buffer.
#include <simdjson.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "bench/compare_decoders.h"

namespace bench {

// Defined here so that the header needs no simdjson include.
struct SimdjsonExtractor::Parser {
  simdjson::ondemand::parser parser;
};

namespace {

using simdjson::error_code;
namespace ondemand = simdjson::ondemand;

// Evaluates `expr` once and returns its error from the enclosing function; SUCCESS is zero and
// falls through. The do-while makes it a single statement, so it can stand in any branch.
#define SIMDJSON_BENCH_TRY(expr)                  \
  do {                                            \
    if (const error_code e = (expr); e) return e; \
  } while (false)

// The view points into the parser's string buffer, which the next iterate reuses, so the text is
// copied. A value that is not a string, null included, is an error that ends the whole extraction,
// where the RapidJSON handler would skip it.
error_code readString(ondemand::value value, std::string& into) {
  std::string_view text;
  SIMDJSON_BENCH_TRY(value.get_string().get(text));
  into.assign(text);
  return simdjson::SUCCESS;
}

error_code readUser(ondemand::value value, PlainUser& user) {
  ondemand::object object;
  SIMDJSON_BENCH_TRY(value.get_object().get(object));
  // On-Demand moves forward only, so a wanted value is read as it is met; the loop steps over
  // those left unread.
  for (auto field : object) {
    std::string_view key;
    SIMDJSON_BENCH_TRY(field.unescaped_key().get(key));
    if (key == "login") {
      SIMDJSON_BENCH_TRY(readString(field.value(), user.login));
    } else if (key == "html_url") {
      SIMDJSON_BENCH_TRY(readString(field.value(), user.html_url));
    }
  }
  return simdjson::SUCCESS;
}

error_code readBody(ondemand::value value, std::string& body) {
  bool null = false;
  // is_null leaves a value that is not null unread, so readString can still take it. For a null,
  // `body` keeps the empty string it was created with.
  SIMDJSON_BENCH_TRY(value.is_null().get(null));
  return null ? simdjson::SUCCESS : readString(value, body);
}

error_code readIssue(ondemand::value value, PlainIssue& issue) {
  ondemand::object object;
  SIMDJSON_BENCH_TRY(value.get_object().get(object));
  for (auto field : object) {
    std::string_view key;
    SIMDJSON_BENCH_TRY(field.unescaped_key().get(key));
    ondemand::value member;
    SIMDJSON_BENCH_TRY(field.value().get(member));
    if (key == "number") {
      // A fraction such as 1.5 is an error here, not a skipped value.
      SIMDJSON_BENCH_TRY(member.get_int64().get(issue.number));
    } else if (key == "html_url") {
      SIMDJSON_BENCH_TRY(readString(member, issue.html_url));
    } else if (key == "title") {
      SIMDJSON_BENCH_TRY(readString(member, issue.title));
    } else if (key == "state") {
      SIMDJSON_BENCH_TRY(readString(member, issue.state));
    } else if (key == "user") {
      SIMDJSON_BENCH_TRY(readUser(member, issue.user));
    } else if (key == "created_at") {
      SIMDJSON_BENCH_TRY(readString(member, issue.created_at));
    } else if (key == "body") {
      SIMDJSON_BENCH_TRY(readBody(member, issue.body));
    }
  }
  return simdjson::SUCCESS;
}

error_code readItems(ondemand::value value, std::vector<PlainIssue>& items) {
  ondemand::array array;
  SIMDJSON_BENCH_TRY(value.get_array().get(array));
  for (auto element : array) {
    ondemand::value item;
    SIMDJSON_BENCH_TRY(element.get(item));
    // The new issue is in the vector before it is read, so a failure leaves it there partly
    // filled. The reference is used only until the next emplace_back, which may move the elements.
    SIMDJSON_BENCH_TRY(readIssue(item, items.emplace_back()));
  }
  return simdjson::SUCCESS;
}

error_code readAnswer(ondemand::document& document, PlainResult& out) {
  ondemand::object root;
  SIMDJSON_BENCH_TRY(document.get_object().get(root));
  // Members may come in any order. One that is absent is no error: its field keeps the default, 0
  // or an empty list.
  for (auto field : root) {
    std::string_view key;
    SIMDJSON_BENCH_TRY(field.unescaped_key().get(key));
    if (key == "total_count") {
      SIMDJSON_BENCH_TRY(field.value().get_int64().get(out.total_count));
    } else if (key == "items") {
      SIMDJSON_BENCH_TRY(readItems(field.value(), out.items));
    }
  }
  return simdjson::SUCCESS;
}

}  // namespace

SimdjsonExtractor::SimdjsonExtractor() : parser_(std::make_unique<Parser>()) {}
// Defaulted here, where Parser is complete, because unique_ptr must be able to delete it.
SimdjsonExtractor::~SimdjsonExtractor() = default;

base::Result<void> SimdjsonExtractor::extract(std::string_view text, std::size_t capacity,
                                              PlainResult& out) {
  ondemand::document document;
  // iterate indexes the text and rejects too small a `capacity`; the values are parsed only as
  // readAnswer reaches them, so malformed input can surface in either call. The document uses the
  // parser's buffers, so it must be finished before the next extract.
  error_code error = parser_->parser.iterate(text.data(), text.size(), capacity).get(document);
  if (!error) error = readAnswer(document, out);
  if (error) return base::Error{std::string("simdjson: ") + simdjson::error_message(error)};
  return {};
}

std::string_view SimdjsonExtractor::kernel() {
  return simdjson::get_active_implementation()->name();
}

}  // namespace bench
