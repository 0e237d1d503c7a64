/*
 * Writes a search answer as JSON text straight into a string and tallies what a decoder should
 * find in it. writeAnswer drives an AnswerWriter: begin, then item until a count or size limit is
 * met, then end. Random choices come from one Rng, drawn on first for the pools and then for the
 * issues, so the order of draws fixes the bytes: moving, adding or dropping one changes what
 * follows for the same seed. The public functions differ in the limit they set and in whether the
 * text is kept whole or passed on in pieces.
 */
#include "bench/answer_generator.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <span>
#include <vector>

#include "bench/answer_json.h"
#include "bench/answer_pools.h"
#include "bench/answer_text.h"

namespace bench {
namespace {

constexpr std::size_t kPieceSize = std::size_t{1} << 20;
// Generously above the largest issue (a long body with its longest parts, every other member
// at its largest), so that a text reserved this much above its target never moves.
constexpr std::size_t kItemSlack = std::size_t{128} << 10;

// Sizes by index, so that sizes[i] belongs to texts[i]. Working them out once lets the writer add
// up decoded sizes without measuring a text each time it is used.
std::vector<std::size_t> unescapedSizes(std::span<const std::string_view> texts) {
  std::vector<std::size_t> sizes;
  for (std::string_view text : texts) sizes.push_back(unescapedSize(text));
  return sizes;
}

// Appends the answer to `out` issue by issue, and keeps the summary of what it wrote.
class AnswerWriter {
 public:
  // rng_ must be seeded before makePools draws from it. Members are initialized in the order they
  // are declared, so rng_ has to stay above pools_ in the class.
  AnswerWriter(std::uint64_t seed, std::string& out)
      : rng_(seed),
        pools_(makePools(rng_)),
        out_(out),
        title_sizes_(unescapedSizes(titleTexts())),
        part_sizes_(unescapedSizes(bodyParts())) {}

  void begin(std::int64_t total_count) {
    summary_.total_count = total_count;
    out_ += "{\"total_count\":";
    appendNumber(out_, total_count);
    out_ += ",\"incomplete_results\":false,\"items\":[";
  }
  void item();
  void end() { out_ += "]}"; }
  const AnswerSummary& summary() const { return summary_; }
  Rng& rng() { return rng_; }

 private:
  void urls(const Repository& repository, std::int64_t number, bool pull);
  void identity(std::int64_t number, bool pull);
  void labels(const Repository& repository);
  void assignment(const Repository& repository);
  void activity(bool closed, Civil& closed_at);
  void pullRequest(const Repository& repository, std::int64_t number, const Civil* merged_at);
  void body();
  void reactions();
  void tail(bool closed, bool pull);
  const std::string& anyUser() { return pools_.users[rng_.below(pools_.users.size())]; }

  Rng rng_;
  Pools pools_;
  std::string& out_;
  std::vector<std::size_t> title_sizes_;
  std::vector<std::size_t> part_sizes_;
  std::string issue_api_;  // the API URL of the issue being written
  AnswerSummary summary_;
};

void AnswerWriter::item() {
  // The comma goes before every issue but the first, so the array never ends with one.
  if (summary_.items++ > 0) out_ += ',';
  const Repository& repository = pools_.repositories[rng_.below(pools_.repositories.size())];
  const std::int64_t number = rng_.between64(1, 60000);
  const bool pull = rng_.percent(25);
  const bool closed = rng_.percent(40);
  summary_.number_sum += number;
  urls(repository, number, pull);
  identity(number, pull);
  labels(repository);
  out_ += closed ? ",\"state\":\"closed\"" : ",\"state\":\"open\"";
  static constexpr std::string_view kLockReasons[] = {"too heated", "off-topic", "resolved",
                                                      "spam"};
  const bool locked = rng_.percent(3);
  out_ += locked ? ",\"locked\":true" : ",\"locked\":false";
  assignment(repository);
  // Filled in by activity if the issue is closed, and read below just for a merged pull request,
  // which is always closed; the zero date is never written.
  Civil closed_at{};
  activity(closed, closed_at);
  out_ += ",\"active_lock_reason\":";
  appendStringOrNull(out_, locked ? kLockReasons[rng_.below(std::size(kLockReasons))] : "");
  // The && stops early, so open issues and plain issues use up no draw here.
  const bool merged = pull && closed && rng_.percent(70);
  if (pull) pullRequest(repository, number, merged ? &closed_at : nullptr);
  body();
  reactions();
  tail(closed, pull);
}

// Opens the issue's JSON object, which tail closes, and sets issue_api_ for the members that
// reactions and tail write later. It must therefore run first.
void AnswerWriter::urls(const Repository& repository, std::int64_t number, bool pull) {
  issue_api_.assign(kApi);
  issue_api_ += "repos/";
  issue_api_ += repository.name;
  const std::size_t repository_end = issue_api_.size();
  issue_api_ += "/issues/";
  appendNumber(issue_api_, number);
  out_ += "{\"url\":\"";
  out_ += issue_api_;
  out_ += "\",\"repository_url\":\"";
  out_.append(issue_api_, 0, repository_end);
  out_ += '"';
  appendUrlMember(out_, "labels_url", issue_api_, "/labels{/name}");
  appendUrlMember(out_, "comments_url", issue_api_, "/comments");
  appendUrlMember(out_, "events_url", issue_api_, "/events");
  out_ += ",\"html_url\":\"";
  out_ += kWeb;
  out_ += repository.name;
  out_ += pull ? "/pull/" : "/issues/";
  appendNumber(out_, number);
  out_ += '"';
}

void AnswerWriter::identity(std::int64_t number, bool pull) {
  out_ += ",\"id\":";
  appendNumber(out_, rng_.between64(300000000, 2600000000));
  out_ += ",\"node_id\":";
  appendNodeId(out_, rng_, pull ? "PR_kwDO" : "I_kwDO");
  out_ += ",\"number\":";
  appendNumber(out_, number);
  // One index picks the title and its size: the escaped text goes out, the unescaped size into the
  // summary.
  const std::size_t title = rng_.below(title_sizes_.size());
  summary_.title_bytes += title_sizes_[title];
  out_ += ",\"title\":\"";
  out_ += titleTexts()[title];
  out_ += "\",\"user\":";
  out_ += anyUser();
}

void AnswerWriter::labels(const Repository& repository) {
  out_ += ",\"labels\":[";
  const std::size_t count = rng_.percent(30) ? 0 : rng_.below(4) + 1;
  std::size_t label = rng_.below(repository.labels.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out_ += ',';
    out_ += repository.labels[label];
    // Moves one to three places on and wraps. Four labels advance at most nine places in all, so a
    // pool of ten or more never gives an issue the same label twice.
    label = (label + 1 + rng_.below(3)) % repository.labels.size();
  }
  out_ += ']';
}

void AnswerWriter::assignment(const Repository& repository) {
  const std::size_t count = rng_.percent(60) ? 0 : rng_.below(3) + 1;
  // The same user is written as assignee and as the first of assignees; further ones are drawn
  // afresh and may repeat.
  const std::string* first = count > 0 ? &anyUser() : nullptr;
  out_ += ",\"assignee\":";
  out_ += first ? *first : "null";
  out_ += ",\"assignees\":[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out_ += ',';
    out_ += i == 0 ? *first : anyUser();
  }
  out_ += "],\"milestone\":";
  out_ +=
      rng_.percent(35) ? repository.milestones[rng_.below(repository.milestones.size())] : "null";
}

void AnswerWriter::activity(bool closed, Civil& closed_at) {
  static constexpr std::string_view kAssociations[] = {
      "NONE", "CONTRIBUTOR", "MEMBER", "OWNER", "COLLABORATOR", "FIRST_TIME_CONTRIBUTOR"};
  out_ += ",\"comments\":";
  appendNumber(out_, rng_.percent(30) ? 0 : rng_.between(1, 140));
  Civil created = randomCivil(rng_), updated = randomCivil(rng_);
  // Two independent draws, swapped if needed so that created is not the later one: 2021 and 2018
  // become 2018 and 2021.
  if (updated.tie() < created.tie()) std::swap(created, updated);
  out_ += ",\"created_at\":";
  appendVariedTime(out_, created, rng_);
  out_ += ",\"updated_at\":";
  appendUtc(out_, updated);
  out_ += ",\"closed_at\":";
  if (closed) {
    // Closing counts as the last update, and item passes the same time on as merged_at.
    closed_at = updated;
    appendUtc(out_, closed_at);
  } else {
    out_ += "null";
  }
  out_ += ",\"author_association\":\"";
  out_ += kAssociations[rng_.below(std::size(kAssociations))];
  out_ += '"';
}

void AnswerWriter::pullRequest(const Repository& repository, std::int64_t number,
                               const Civil* merged_at) {
  std::string web = std::string(kWeb) + repository.name + "/pull/" + std::to_string(number);
  out_ += rng_.percent(20) ? ",\"draft\":true" : ",\"draft\":false";
  out_ += ",\"pull_request\":{\"url\":\"";
  out_ += kApi;
  out_ += "repos/" + repository.name + "/pulls/" + std::to_string(number) + '"';
  appendUrlMember(out_, "html_url", web, "");
  appendUrlMember(out_, "diff_url", web, ".diff");
  appendUrlMember(out_, "patch_url", web, ".patch");
  out_ += ",\"merged_at\":";
  if (merged_at) {
    appendUtc(out_, *merged_at);
  } else {
    out_ += "null";
  }
  out_ += '}';
}

// Sizes vary the way real bodies do: some absent, most a few paragraphs, a few long reports
// with logs; the mix averages close to 9 KB per issue.
void AnswerWriter::body() {
  out_ += ",\"body\":";
  // Draws 0 to 7 give null, 8 to 10 an empty string, 11 to 34 one or two parts, 35 to 84 six to 18
  // parts, and 85 to 99 thirty to 66.
  const std::size_t kind = rng_.below(100);
  if (kind < 8) {
    out_ += "null";
    return;
  }
  const int parts = kind < 11   ? 0
                    : kind < 35 ? rng_.between(1, 2)
                    : kind < 85 ? rng_.between(6, 18)
                                : rng_.between(30, 66);
  out_ += '"';
  for (int i = 0; i < parts; ++i) {
    if (i > 0) {
      out_ += "\\r\\n\\r\\n";
      // The eight characters written are escapes that decode to four bytes, CR LF CR LF.
      summary_.body_bytes += 4;
    }
    const std::size_t part = rng_.below(part_sizes_.size());
    out_ += bodyParts()[part];
    summary_.body_bytes += part_sizes_[part];
  }
  out_ += '"';
}

void AnswerWriter::reactions() {
  static constexpr std::string_view kKinds[] = {"+1",       "-1",    "laugh",  "hooray",
                                                "confused", "heart", "rocket", "eyes"};
  int counts[std::size(kKinds)];
  int total = 0;
  // Drawn before anything is written, because total_count comes ahead of the single counts and has
  // to equal their sum.
  for (int& count : counts) {
    count = rng_.percent(15) ? rng_.between(1, 12) : 0;
    total += count;
  }
  out_ += ",\"reactions\":{\"url\":\"";
  out_ += issue_api_;
  out_ += "/reactions\",\"total_count\":";
  appendNumber(out_, total);
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    out_ += ",\"";
    out_ += kKinds[i];
    out_ += "\":";
    appendNumber(out_, counts[i]);
  }
  out_ += '}';
}

void AnswerWriter::tail(bool closed, bool pull) {
  appendUrlMember(out_, "timeline_url", issue_api_, "/timeline");
  out_ += ",\"performed_via_github_app\":null,\"state_reason\":";
  if (pull) {
    out_ += "null";
  } else if (closed) {
    out_ += rng_.percent(80) ? "\"completed\"" : "\"not_planned\"";
  } else {
    out_ += rng_.percent(5) ? "\"reopened\"" : "null";
  }
  out_ += ",\"score\":1.0}";
}

// Writes issues until there are `max_items` of them or the text reaches `approx_bytes`, at
// least one. With a sink, `out` is handed over and emptied each time it passes kPieceSize.
AnswerSummary writeAnswer(std::size_t max_items, std::size_t approx_bytes, std::uint64_t seed,
                          std::string& out, const AnswerSink* sink) {
  AnswerWriter writer(seed, out);
  // The total is at least the number of issues, as in a real answer: no issue is under 1 KiB.
  const std::size_t bound = std::min(max_items, approx_bytes / 1024 + 1);
  // For 100 issues without a size limit, bound is 100 and the total falls in 100 to 50099. This
  // draw comes after those for the pools and before the first issue's.
  writer.begin(static_cast<std::int64_t>(bound + writer.rng().below(50000)));
  std::size_t handed_over = 0;
  // Text already passed on counts towards the size, so the loop stops after the same issue with or
  // without a sink. The check for zero items gives one issue even when approx_bytes is tiny,
  // unless max_items is 0.
  while (writer.summary().items < max_items &&
         (writer.summary().items == 0 || handed_over + out.size() < approx_bytes)) {
    writer.item();
    if (sink && out.size() >= kPieceSize) {
      (*sink)(out);
      // Has to be added before clear sets the size to 0. The sink gets a view of out, so it must
      // copy whatever it wants to keep.
      handed_over += out.size();
      out.clear();
    }
  }
  writer.end();
  if (sink) {
    (*sink)(out);
    out.clear();
  }
  return writer.summary();
}

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

}  // namespace

Answer generateAnswer(std::size_t items, std::uint64_t seed) {
  Answer answer;
  // 100 issues reserve 100 * 12000 + 131072 = 1331072 bytes. It is an estimate: a longer text
  // still fits, at the price of a reallocation.
  answer.text.reserve(items * 12000 + kItemSlack);
  answer.summary = writeAnswer(items, kNoLimit, seed, answer.text, nullptr);
  return answer;
}

Answer generateAnswerOfSize(std::size_t approx_bytes, std::uint64_t seed) {
  Answer answer;
  answer.text.reserve(approx_bytes + kItemSlack);
  answer.summary = writeAnswer(kNoLimit, approx_bytes, seed, answer.text, nullptr);
  return answer;
}

AnswerSummary streamAnswerOfSize(std::size_t approx_bytes, std::uint64_t seed,
                                 const AnswerSink& sink) {
  std::string piece;
  // A piece is handed over once it reaches kPieceSize, so it grows past that by less than one
  // issue, which the slack takes up.
  piece.reserve(kPieceSize + kItemSlack);
  return writeAnswer(kNoLimit, approx_bytes, seed, piece, &sink);
}

}  // namespace bench
