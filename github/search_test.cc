/*
 * Runs the whole search against a client that answers from memory, so no network is needed. Each
 * test sets up a FakeClient, passes it through search(), and then checks the result, the text
 * written to the output and what the client recorded.
 */
#include "github/search.h"

#include <gtest/gtest.h>

#include "base/memory_output.h"
#include "base/memory_stream.h"

namespace github {
namespace {

// A client that answers from memory and remembers what it was asked.
class FakeClient final : public net::HttpsClient {
 public:
  // The body is destroyed along with the response inside SearchIssues, so it reports its closing
  // through a reference to the client's flag, which a test can still read afterwards. The client
  // must therefore outlive the body.
  class FakeBody final : public net::Body {
   public:
    FakeBody(std::string_view bytes, bool& closed) : stream_(bytes, 5), closed_(closed) {}
    base::Result<std::size_t> read(std::span<char> into) override { return stream_.read(into); }
    void close() override { closed_ = true; }

   private:
    base::MemoryStream stream_;
    bool& closed_;
  };

  base::Result<net::Response> get(std::string_view url) override {
    // Recorded before the failure check, so a refused request leaves its URL here too.
    requested = url;
    if (failure) return *failure;
    net::Response response{status, status_text, std::make_unique<FakeBody>(body, closed)};
    return response;
  }

  std::string requested;
  std::optional<base::Error> failure;
  int status = 200;
  std::string status_text = "200 OK";
  std::string body = R"({"total_count":1,"items":[{"number":5}]})";
  bool closed = false;
};

struct SearchRun {
  base::Result<std::unique_ptr<IssuesSearchResult>> result;
  std::string stdout_text;
};

// Gives the search an output of its own and returns what was written next to the result, so a test
// can check the URL line even when the search failed.
SearchRun search(const std::vector<std::string>& terms, FakeClient& client) {
  base::MemoryOutput out;
  auto result = SearchIssues(terms, client, out);
  return {std::move(result), out.text()};
}

TEST(SearchIssues, WritesTheUrlLineAndDecodes) {
  FakeClient client;
  SearchRun run = search({"repo:a/b+is:open", "per_page=5"}, client);
  ASSERT_TRUE(run.result);
  EXPECT_EQ((*run.result)->TotalCount, 1);
  // The "+" inside the first word has become a space, while the "&" that joins the words stays.
  EXPECT_EQ(run.stdout_text,
            "https://api.github.com/search/issues?q=repo:a/b is:open&per_page=5\n");
  EXPECT_EQ(client.requested, "https://api.github.com/search/issues?q=repo:a/b is:open&per_page=5");
  EXPECT_TRUE(client.closed);
}

TEST(SearchIssues, NoWordsAskForAnEmptyQuery) {
  FakeClient client;
  SearchRun run = search({}, client);
  EXPECT_EQ(run.stdout_text, "https://api.github.com/search/issues?q=\n");
}

TEST(SearchIssues, OtherStatusesFailWithTheStatusText) {
  // 201 is in the list to show that success codes other than 200 fail as well.
  for (const auto& [status, text] :
       std::vector<std::pair<int, std::string>>{{201, "201 Created"}, {404, "404 Not Found"}}) {
    SCOPED_TRACE(text);
    FakeClient client;
    client.status = status;
    client.status_text = text;
    // Not JSON, so decoding it by mistake would give a different message from the one expected.
    client.body = "not read";
    SearchRun run = search({"x"}, client);
    EXPECT_FALSE(run.result);
    // EXPECT_FALSE lets the test go on, so this guard keeps error() from being called on a
    // success.
    if (!run.result) {
      EXPECT_EQ(run.result.error().message, "search query failed: " + text);
    }
    EXPECT_TRUE(client.closed);
  }
}

TEST(SearchIssues, FailuresPassUnchanged) {
  FakeClient client;
  client.failure = base::Error{"Get \"https://api.github.com/search/issues?q=x\": refused"};
  SearchRun run = search({"x"}, client);
  ASSERT_FALSE(run.result);
  EXPECT_EQ(run.result.error().message, client.failure->message);
  // The URL line is there although the request failed, because it is written first.
  EXPECT_EQ(run.stdout_text, "https://api.github.com/search/issues?q=x\n");

  FakeClient bad_body;
  // The answer ends where the value should start, so the failure comes from decoding, after a good
  // status.
  bad_body.body = R"({"total_count":)";
  SearchRun decoded = search({"x"}, bad_body);
  ASSERT_FALSE(decoded.result);
  EXPECT_EQ(decoded.result.error().message, "unexpected EOF");
  EXPECT_TRUE(bad_body.closed);
}

// The anchors in the pattern make the fatal line the whole of the standard error text.
TEST(SearchIssuesDeathTest, MalformedEscapeEndsTheProcessBeforeAnything) {
  FakeClient client;
  // Dots for the stamp's digits: GoogleTest's regular expressions on Windows have no classes.
  EXPECT_EXIT((void)search({"abc%4"}, client), ::testing::ExitedWithCode(1),
              "^..../../.. ..:..:.. invalid URL escape \"%4\"\n$");
}

}  // namespace
}  // namespace github
