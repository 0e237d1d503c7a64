// issue-report: searches the issues of GitHub for the words on the command line and writes
// what it finds to standard output as an HTML fragment, after the request URL.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/issue_list.h"
#include "base/error.h"
#include "github/search.h"
#include "net/https_client.h"
#include "platform/args.h"
#include "platform/fatal.h"
#include "platform/library_search.h"
#include "platform/stream.h"

namespace {

// The run itself: the search, then the report. Returns only on success.
void run(const std::vector<std::string>& words) {
  const std::vector<std::string> terms(words.begin() + (words.empty() ? 0 : 1), words.end());
  const std::unique_ptr<net::HttpsClient> client = net::makeHttpsClient();
  base::OutputStream& out = platform::standardOutput();
  auto result = github::SearchIssues(terms, *client, out);
  if (!result) platform::fatal(result.error().message);
  if (base::Result<void> rendered = app::renderIssueList(out, **result); !rendered) {
    platform::fatal(rendered.error().message);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // First of all, before anything can load a library on demand.
  if (base::Result<void> restricted = platform::restrictLibrarySearch(); !restricted) {
    platform::startupFailure(restricted.error().message);
  }
  platform::guardStandardStreams();
  platform::ignoreBrokenPipeSignal();
  const std::vector<std::string> words = platform::argumentWords(argc, argv);
  if (base::Result<void> prepared = app::prepareIssueList(); !prepared) {
    platform::startupFailure(prepared.error().message);
  }

  try {
    run(words);
  } catch (const std::bad_alloc&) {
    // The one exception the program meets: memory running out while texts are stored.
    platform::fatal(base::kOutOfMemory);
  }
  // Nothing is waited for: idle connections and the rest go with the process.
  platform::exitNow(0);
}
