/*
 * Builds the users, labels and milestones of a generated answer once, as finished JSON objects, so
 * that writing an issue just copies them. An account therefore keeps the same id wherever it
 * appears in an answer. makePools makes the users first, then for each repository its labels and
 * milestones, with a pooled user embedded whole in each milestone. Ids and dates come from the
 * shared Rng, so the order of these calls affects everything drawn later.
 */
#include "bench/answer_pools.h"

#include <string_view>
#include <utility>

#include "bench/answer_text.h"

namespace bench {
namespace {

std::string userObject(const AccountText& account, Rng& rng) {
  const std::string_view login = account.login;
  // A bot's login has to end in the five characters "[bot]". For "ci[bot]" the name is "ci" and
  // the path "ci%5Bbot%5D", with the brackets escaped for use in URLs.
  const std::string_view name = account.bot ? login.substr(0, login.size() - 5) : login;
  const std::string path = account.bot ? std::string(name) + "%5Bbot%5D" : std::string(login);
  const std::string api = std::string(kApi) + "users/" + path;
  // Kept in a variable because the avatar URL repeats it.
  const std::int64_t id = rng.between64(1000, 160000000);
  std::string o = "{\"login\":\"" + std::string(login) + "\",\"id\":";
  appendNumber(o, id);
  o += ",\"node_id\":";
  appendNodeId(o, rng, account.bot ? "BOT_kgDO" : "U_kgDO");
  o += ",\"avatar_url\":\"https://avatars.githubusercontent.com/";
  o += account.bot ? "in/" : "u/";
  appendNumber(o, id);
  o += "?v=4\",\"gravatar_id\":\"\"";
  appendUrlMember(o, "url", api, "");
  // Both arms are std::string, and the temporary outlives the call that views it.
  appendUrlMember(o, "html_url", kWeb, account.bot ? "apps/" + std::string(name) : path);
  appendUrlMember(o, "followers_url", api, "/followers");
  appendUrlMember(o, "following_url", api, "/following{/other_user}");
  appendUrlMember(o, "gists_url", api, "/gists{/gist_id}");
  appendUrlMember(o, "starred_url", api, "/starred{/owner}{/repo}");
  appendUrlMember(o, "subscriptions_url", api, "/subscriptions");
  appendUrlMember(o, "organizations_url", api, "/orgs");
  appendUrlMember(o, "repos_url", api, "/repos");
  appendUrlMember(o, "events_url", api, "/events{/privacy}");
  appendUrlMember(o, "received_events_url", api, "/received_events");
  o += account.bot ? ",\"type\":\"Bot\"" : ",\"type\":\"User\"";
  o += ",\"site_admin\":false}";
  return o;
}

std::string labelObject(std::string_view repository, const LabelText& label, Rng& rng) {
  std::string o = "{\"id\":";
  appendNumber(o, rng.between64(100000000, 7000000000));
  o += ",\"node_id\":";
  appendNodeId(o, rng, "LA_kwDO");
  appendUrlMember(o, "url", std::string(kApi) + "repos/" + std::string(repository) + "/labels/",
                  label.path_name);
  // The color's closing quote is the first character of the next piece.
  o += ",\"name\":\"" + std::string(label.name) + "\",\"color\":\"" + std::string(label.color);
  o += label.is_default ? "\",\"default\":true" : "\",\"default\":false";
  o += ",\"description\":";
  appendStringOrNull(o, label.description);
  o += '}';
  return o;
}

std::string milestoneObject(std::string_view repository, int number, const MilestoneText& milestone,
                            const std::string& creator, Rng& rng) {
  const std::string api = std::string(kApi) + "repos/" + std::string(repository) + "/milestones/" +
                          std::to_string(number);
  const bool closed = rng.percent(30);
  Civil created = randomCivil(rng), updated = randomCivil(rng);
  // Keeps created from being the later date; a closed milestone then takes updated as its closing
  // time.
  if (updated.tie() < created.tie()) std::swap(created, updated);
  std::string o = "{\"url\":\"" + api + '"';
  appendUrlMember(o, "html_url", kWeb,
                  std::string(repository) + "/milestone/" + std::to_string(number));
  appendUrlMember(o, "labels_url", api, "/labels");
  o += ",\"id\":";
  appendNumber(o, rng.between64(1000000, 12000000));
  o += ",\"node_id\":";
  appendNodeId(o, rng, "MI_kwDO");
  o += ",\"number\":" + std::to_string(number) + ",\"title\":\"" + std::string(milestone.title);
  o += "\",\"description\":";
  appendStringOrNull(o, milestone.description);
  o += ",\"creator\":" + creator + ",\"open_issues\":";
  // A closed milestone reports no open issues and takes no draw for them.
  appendNumber(o, closed ? 0 : rng.between(1, 80));
  o += ",\"closed_issues\":";
  appendNumber(o, rng.between(0, 300));
  o += closed ? ",\"state\":\"closed\",\"created_at\":" : ",\"state\":\"open\",\"created_at\":";
  appendUtc(o, created);
  o += ",\"updated_at\":";
  appendUtc(o, updated);
  o += ",\"due_on\":";
  if (rng.percent(50)) {
    o += "null";
  } else {
    appendUtc(o, randomCivil(rng));
  }
  o += ",\"closed_at\":";
  if (closed) {
    appendUtc(o, updated);
  } else {
    o += "null";
  }
  o += '}';
  return o;
}

}  // namespace

Pools makePools(Rng& rng) {
  Pools pools;
  for (const AccountText& account : accountTexts()) pools.users.push_back(userObject(account, rng));
  for (std::string_view name : repositoryNames()) {
    Repository repository{std::string(name), {}, {}};
    for (const LabelText& label : labelTexts()) {
      repository.labels.push_back(labelObject(name, label, rng));
    }
    // Numbers start at 1 in every repository, and they go into the milestone's URLs too.
    int number = 0;
    for (const MilestoneText& milestone : milestoneTexts()) {
      // The users are complete by now, so the vector no longer grows and the reference stays
      // valid. There must be at least one, as below takes a remainder by the pool's size.
      const std::string& creator = pools.users[rng.below(pools.users.size())];
      repository.milestones.push_back(milestoneObject(name, ++number, milestone, creator, rng));
    }
    pools.repositories.push_back(std::move(repository));
  }
  return pools;
}

}  // namespace bench
