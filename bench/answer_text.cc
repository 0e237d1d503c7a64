#include "bench/answer_text.h"

#include <array>

namespace bench {
namespace {

// The size is written out in each table here. One entry too many fails to compile, but one too few
// compiles and leaves an empty view at the end, so the number has to change with the list. These
// names hold just letters, hyphens and one slash, which need no escaping in a JSON string.
constexpr std::array<std::string_view, 8> kRepositories = {
    "quillforge/inkstone",     "tidewater-labs/harbor-sync", "maplebyte/ferrite",
    "corvid-works/lattice-db", "saltmarsh/kelp-ui",          "ozren-dev/pipewick",
    "lanternfish-io/glowmap",  "brambleware/thornfield-cli",
};

// The outer pair of braces is for std::array and the inner one for the plain array inside it; with
// a single pair the first account would be taken for that whole inner array. The flag is not
// worked out from the login, so an entry ending in "[bot]" must also say true, as the last two do.
constexpr std::array<AccountText, 24> kAccounts = {{
    {"ilse-vandermeer", false},   {"tomas-rhee", false},   {"kwame-asante", false},
    {"yuki-tanabe", false},       {"marguerite-l", false}, {"odo-fenwick", false},
    {"priya-raghunathan", false}, {"zdenek-hora", false},  {"lucia-ferro", false},
    {"b3nj4m1n", false},          {"quietpine", false},    {"ola-sundqvist", false},
    {"hexagon-hank", false},      {"daria-kosmos", false}, {"nilsnils", false},
    {"aurelio-mb", false},        {"sunniva-dahl", false}, {"chen-weiming", false},
    {"fatima-zb", false},         {"ravenlocke", false},   {"j-okafor", false},
    {"mireille-d", false},        {"tidebot[bot]", true},  {"releasewright[bot]", true},
}};

// The path form is written by hand and nothing here derives or checks it, so it must be changed
// together with the name. Spaces and the bytes of non-ASCII characters are percent-encoded, while
// colons and slashes stay as they are: "é" is the UTF-8 bytes C3 A9 and becomes %C3%A9, and the
// rocket is four bytes and becomes %F0%9F%9A%80.
constexpr std::array<LabelText, 13> kLabels = {{
    {"bug", "bug", "d73a4a", "Something does not work as documented", true},
    {"documentation", "documentation", "0075ca", "Improvements or additions to the docs", true},
    {"enhancement", "enhancement", "a2eeef", "A new feature or a better way to do something", true},
    {"good first issue", "good%20first%20issue", "7057ff",
     "Small, well-defined, and a good place to start", true},
    {"help wanted", "help%20wanted", "008672", "Maintainers would welcome a pull request", true},
    {"question", "question", "d876e3", "", true},
    {"area: parser", "area:%20parser", "fbca04", "Reading and validating input files", false},
    {"priority/high", "priority/high", "b60205", "", false},
    {"needs-triage", "needs-triage", "ededed", "Not yet looked at by a maintainer", false},
    {"platform: windows", "platform:%20windows", "1d76db", "", false},
    {"performance 🚀", "performance%20%F0%9F%9A%80", "5319e7", "Speed and memory use", false},
    {"type: régression", "type:%20r%C3%A9gression", "e99695", "Worked in an earlier release",
     false},
    {"wontfix", "wontfix", "ffffff", "This will not be worked on", true},
}};

constexpr std::array<MilestoneText, 4> kMilestones = {{
    {"v2.4", "Bug fixes for the 2.x line"},
    {"3.0", R"j(The big configuration rewrite \u2014 see the roadmap)j"},
    {"Backlog", ""},
    {"Q3 2024", R"j(Everything planned for July\u2013September)j"},
}};

constexpr std::array<std::string_view, 30> kTitles = {
    R"j(Crash when opening a file whose name contains \"é\")j",
    R"j(Parser rejects a trailing comma in `settings.toml`)j",
    R"j(sync --dry-run stalls for minutes on large folders)j",
    R"j(Build fails with MSVC 19.38: C4996 treated as error)j",
    R"j(Support long paths with the \\\\?\\ prefix on Windows)j",
    R"j(ドキュメントの誤字：インストール手順)j",
    R"j(Niveau de journalisation ignoré après rechargement)j",
    R"j(Emoji shortcodes like :tada: are not rendered 🎉)j",
    R"j([RFC] Replace the ad-hoc retry loop with exponential back-off)j",
    R"j(Memory grows without bound when watching 10k files)j",
    R"j(Typo in README: “recieve” → “receive”)j",
    R"j(Tiles disappear at zoom level 17 on HiDPI screens)j",
    R"j(Add a --json flag to `thornfield status`)j",
    R"j(在 Windows 上路径含中文时无法导出)j",
    R"j(Deprecate the `legacy_mode` option)j",
    R"j(Bump the minimum CMake version to 3.25)j",
    R"j(Docs: explain how `exclude` globs are matched)j",
    R"j(Segfault in TileCache::get when the cache is empty)j",
    R"j(Allow configuring the colour of selected rows)j",
    R"j(Focus ring missing on icon buttons (a11y))j",
    R"j(Zone offset lost when exporting events (+02:00 becomes Z))j",
    R"j(Tests flaky on ARM64 runners)j",
    R"j(Question: is there a way to pause a running sync?)j",
    R"j(Release 4.2.0)j",
    R"j(Umlaute in Dateinamen werden falsch sortiert (ä, ö, ü))j",
    R"j(fix: handle an empty label list in the importer)j",
    R"j(chore(deps): bump lattice-core from 1.8.2 to 1.9.0)j",
    R"j(한글 입력 시 마지막 글자가 중복됨)j",
    R"j(Escaped quotes (\\\") in query strings break the lexer)j",
    R"j(Performance: 30\u00a0% slower since 3.0 \u2014 bisected to #4411)j",
};

constexpr std::array<std::string_view, 28> kBodyParts = {
    R"j(### Describe the bug\r\n\r\nWhen I run `pipewick sync --dry-run` on a folder that holds )j"
    R"j(more than a few thousand files, the process stalls for several minutes before printing )j"
    R"j(anything. Nothing is written to the log while it waits.)j",

    R"j(### Steps to reproduce\r\n\r\n1. Create a folder with 20\u00a0000 small files )j"
    R"j((`seq 1 20000 | xargs touch`)\r\n2. Run `pipewick sync --dry-run .\/data`\r\n3. Watch )j"
    R"j(the CPU usage \u2014 it stays at 100\u00a0% on one core\r\n4. Press Ctrl+C; the partial )j"
    R"j(report is lost)j",

    R"j(**Expected behaviour**\r\nThe dry run lists the first changes within a second, as it )j"
    R"j(did in 2.3.x.\r\n\r\n**Actual behaviour**\r\nIt waits until the whole tree has been )j"
    R"j(hashed, then prints everything at once.)j",

    R"j(```cpp\nstd::string path = \"C:\\\\Users\\\\runner\\\\AppData\\\\Local\\\\Temp\\\\ink-42\";)j"
    R"j(\nif (path.find('\\\\') != std::string::npos) {\n\tnormalize(path);  \/\/ back-slashes )j"
    R"j(become slashes\n}\n```)j",

    R"j(### Environment\r\n\r\n| | |\r\n|---|---|\r\n| OS | Windows 11 23H2 (build 22631) |)j"
    R"j(\r\n| Version | 3.0.0-rc.2 |\r\n| Shell | PowerShell 7.4 |\r\n| Locale | de_DE.UTF-8 |)j",

    R"j(Bonjour\u00a0! J’ai remarqué que l’option `--niveau` est ignorée après un rechargement )j"
    R"j(de la configuration. Est-ce voulu\u00a0? Merci d’avance pour votre aide, c’est un outil )j"
    R"j(très pratique.)j",

    R"j(再現手順：\r\n1. 設定ファイルに日本語のパス（例：`C:\\ユーザー\\文書`）を書く\r\n2. )j"
    R"j(`glowmap render` を実行する\r\n\r\n期待される結果：地図が表示される。\r\n実際の結果：)j"
    R"j(「ファイルが見つかりません」というエラーが出ます。)j",

    R"j(在 Linux 上编译时出现警告，升级到最新版本后问题依旧。日志如下，请帮忙看看是不是配置的问题。)j"
    R"j(谢谢！)j",

    R"j(한국어 입력기를 사용할 때 마지막 글자가 두 번 입력됩니다. 😅 macOS 14.2에서 확인했습니다.)j",

    R"j(Thanks for the quick fix! \ud83d\ude80 Works for me on 3.1.2 \ud83c\udf89 \u2014 closing )j"
    R"j(on my side.)j",

    R"j(+1 from our team 👍 we hit the same thing in CI. Happy to test a pre-release build 🙂)j",

    R"j(<details><summary>Full log<\/summary>\r\n\r\n```\n)j"
    R"j(2024-03-11T08:15:02.117Z INFO  pipewick::sync: scanning \"\/srv\/data\/inbox\"\n)j"
    R"j(2024-03-11T08:15:02.118Z DEBUG pipewick::hash: queue depth 1\n)j"
    R"j(2024-03-11T08:15:02.406Z DEBUG pipewick::hash: queue depth 512\n)j"
    R"j(2024-03-11T08:15:03.951Z DEBUG pipewick::hash: queue depth 4096\n)j"
    R"j(2024-03-11T08:15:09.220Z WARN  pipewick::hash: queue full, waiting for workers\n)j"
    R"j(2024-03-11T08:15:31.004Z WARN  pipewick::hash: queue full, waiting for workers\n)j"
    R"j(2024-03-11T08:16:12.775Z DEBUG pipewick::walk: 20000 entries in \"\/srv\/data\/inbox\"\n)j"
    R"j(2024-03-11T08:16:12.776Z INFO  pipewick::sync: comparing with \"s3:\/\/backup\/inbox\"\n)j"
    R"j(2024-03-11T08:17:40.310Z INFO  pipewick::sync: 19873 unchanged, 127 changed, 0 removed\n)j"
    R"j(2024-03-11T08:17:40.311Z INFO  pipewick::sync: dry run, nothing written\n```\r\n\r\n)j"
    R"j(<\/details>)j",

    R"j(```\nthread 'main' panicked at src\/render\/tiles.rs:214:31:\nindex out of bounds: the )j"
    R"j(len is 0 but the index is 0\nstack backtrace:\n   0: rust_begin_unwind\n   1: )j"
    R"j(core::panicking::panic_fmt\n   2: glowmap::render::tiles::TileCache::get\n   3: )j"
    R"j(glowmap::render::draw_layer\n   4: glowmap::main\nnote: run with `RUST_BACKTRACE=full` )j"
    R"j(for a verbose backtrace.\n```)j",

    R"j(My configuration:\r\n\r\n```json\n{\n  \"source\": \"\/home\/m\u00fcller\/photos\",\n  )j"
    R"j(\"exclude\": [\"*.tmp\", \"**\/.cache\/**\"],\n  \"threads\": 4,\n  \"verbose\": true\n}\n```)j",

    R"j(## Proposal\r\n\r\nThe retry loop in `net\/retry.c` sleeps a fixed 500 ms between )j"
    R"j(attempts and gives up after five. Under load this means every client retries in lock )j"
    R"j(step, and the server sees the same spike again half a second later. I would like to )j"
    R"j(replace it with an exponential back-off with jitter: the first wait is drawn from )j"
    R"j([0, 200 ms), each later one doubles the upper bound, capped at 30 s. The number of )j"
    R"j(attempts becomes a setting (`retry.max_attempts`, default 8), and a `Retry-After` )j"
    R"j(field in the answer overrides the computed wait.\r\n\r\nThis keeps the public API as it )j"
    R"j(is; only the timing changes. I have a draft branch and can open a pull request once )j"
    R"j(the idea is agreed on.)j",

    R"j(Paths longer than 260 characters only work with the `\\\\?\\` prefix, e.g. )j"
    R"j(`\\\\?\\D:\\archive\\2023\\projects\\very-long-folder-name\\file.txt`. Could the tool )j"
    R"j(add it automatically?)j",

    R"j(> Could you try with `--no-cache`?\r\n\r\nYes, same result. I also tried deleting )j"
    R"j(`~\/.cache\/inkstone` first, and running as a fresh user.)j",

    R"j(- [x] I searched the existing issues\r\n- [x] I am on the latest release\r\n- [ ] I )j"
    R"j(can reproduce it with a clean profile)j",

    R"j(Noms de fichiers testés : `café.txt`, `naïve.md`, `Ærøskøbing.csv`, `Łódź.json`, )j"
    R"j(`señal.ts` ; seuls les deux premiers échouent.)j",

    R"j(See the discussion in https:\/\/github.com\/quillforge\/inkstone\/discussions\/118 and )j"
    R"j(the earlier report #2304.)j",

    R"j(The estimate is off by \u00b1 3\u00a0% for inputs \u2265 10\u2076 rows; the formula )j"
    R"j(should use \u03bb = 0.5, not \u00bd.)j",

    R"j(Columns are separated by tabs:\n\nid\tname\tsize\n1\tréseau\t12 KB\n2\t网络\t8 KB\n)j",

    R"j(I looked into this a bit more. The importer builds the label index before it reads the )j"
    R"j(repository settings, so when a repository has no labels at all the index stays empty )j"
    R"j(and the first lookup walks off the end of it. In debug builds this trips the )j"
    R"j(assertion in `LabelIndex::at`; in release builds it reads whatever follows. Moving )j"
    R"j(the settings read up by two lines fixes it for me, and the existing tests still pass. )j"
    R"j(A regression test needs a repository fixture without labels, which we do not have )j"
    R"j(yet \u2014 I can add one.)j",

    R"j(<details>\r\n<summary>Build output<\/summary>\r\n\r\n```\n)j"
    R"j(-- The CXX compiler identification is GNU 13.2.0\n)j"
    R"j(-- Detecting CXX compiler ABI info - done\n)j"
    R"j(-- Found PkgConfig: \/usr\/bin\/pkg-config (found version \"1.8.1\")\n)j"
    R"j(-- Checking for module 'libtiles>=2.1'\n)j"
    R"j(--   Found libtiles, version 2.3.0\n)j"
    R"j(-- Configuring done (1.9s)\n)j"
    R"j(-- Generating done (0.1s)\n)j"
    R"j([1\/48] Building CXX object src\/CMakeFiles\/glowmap.dir\/render\/tiles.cc.o\n)j"
    R"j([2\/48] Building CXX object src\/CMakeFiles\/glowmap.dir\/render\/layers.cc.o\n)j"
    R"j([3\/48] Building CXX object src\/CMakeFiles\/glowmap.dir\/io\/geojson.cc.o\n)j"
    R"j(FAILED: src\/CMakeFiles\/glowmap.dir\/io\/geojson.cc.o\n)j"
    R"j(\/usr\/bin\/c++ -DGLOWMAP_VERSION=\\\"4.1.0\\\" -I\/build\/src -O2 -g -std=c++20 )j"
    R"j(-MD -MT src\/CMakeFiles\/glowmap.dir\/io\/geojson.cc.o -c \/build\/src\/io\/geojson.cc\n)j"
    R"j(\/build\/src\/io\/geojson.cc: In member function 'bool )j"
    R"j(glowmap::GeoJsonReader::readFeature(std::string_view)':\n)j"
    R"j(\/build\/src\/io\/geojson.cc:181:23: error: 'from_chars' is not a member of 'std'\n)j"
    R"j(  181 |     auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), )j"
    R"j(value);\n      |                       ^~~~~~~~~~\n)j"
    R"j(\/build\/src\/io\/geojson.cc:12:1: note: 'std::from_chars' is defined in header )j"
    R"j('<charconv>'; did you forget to '#include <charconv>'?\n)j"
    R"j(   11 | #include <vector>\n  +++ |+#include <charconv>\n   12 | \n)j"
    R"j([4\/48] Building CXX object src\/CMakeFiles\/glowmap.dir\/io\/shapefile.cc.o\n)j"
    R"j(ninja: build stopped: subcommand failed.\n```\r\n\r\n<\/details>)j",

    R"j(```python\nimport json, pathlib\n\n\ndef load_rules(path: pathlib.Path) -> dict:\n)j"
    R"j(    \"\"\"Reads the rule file and checks every pattern once.\"\"\"\n)j"
    R"j(    rules = json.loads(path.read_text(encoding=\"utf-8\"))\n)j"
    R"j(    for name, rule in rules.items():\n)j"
    R"j(        if \"\\\\\" in rule[\"pattern\"]:\n)j"
    R"j(            # Windows separators must be written as forward slashes\n)j"
    R"j(            raise ValueError(f\"rule {name!r}: use '\/' instead of '\\\\'\")\n)j"
    R"j(        rule.setdefault(\"weight\", 1.0)\n)j"
    R"j(    return rules\n\n\nif __name__ == \"__main__\":\n)j"
    R"j(    print(load_rules(pathlib.Path(\"rules.json\")))\n```\r\n\r\n)j"
    R"j(With the rule file from the docs this raises on the third rule, although that rule )j"
    R"j(has no back-slash in it: the check looks at the escaped form, not at the pattern.)j",

    R"j(| input | 4.0.2 | 4.1.0 | change |\r\n|---|---:|---:|---:|\r\n)j"
    R"j(| small.geojson (120 KB) | 41 ms | 39 ms | \u22125\u00a0% |\r\n)j"
    R"j(| city.geojson (18 MB) | 1.92 s | 2.61 s | +36\u00a0% |\r\n)j"
    R"j(| country.geojson (410 MB) | 47.3 s | 71.0 s | +50\u00a0% |\r\n)j"
    R"j(| tiles, zoom 12 | 3.4 s | 3.5 s | +3\u00a0% |\r\n)j"
    R"j(| tiles, zoom 16 | 28.8 s | 44.1 s | +53\u00a0% |\r\n\r\n)j"
    R"j(Measured on a Ryzen 7 5800X, 32 GB, NVMe, median of five runs, `--threads 8`. The )j"
    R"j(slowdown grows with the input, which points at something quadratic rather than a )j"
    R"j(constant cost per feature. A quick `perf record` shows 60\u00a0% of the time in )j"
    R"j(`LayerIndex::insert`, called from the new de-duplication step.)j",

    R"j(### Additional context\r\n\r\nWe run the tool nightly on about 400 repositories )j"
    R"j(from a scheduled job. Since the upgrade roughly one run in ten ends with the error )j"
    R"j(above, always on a different repository, and a manual re-run of the same repository )j"
    R"j(succeeds. That makes me think of a race rather than of bad input. The job runs eight )j"
    R"j(workers in parallel that share one cache folder; before 4.1 each worker had its own. )j"
    R"j(If sharing the folder is not supported, a note in the documentation would already )j"
    R"j(help \u2014 we can go back to one folder per worker. If it is supported, I am happy to )j"
    R"j(collect more data: tell me which log level or trace flag would be useful, and I will )j"
    R"j(attach the output of the next failing night.\r\n\r\nVielen Dank f\u00fcr die )j"
    R"j(Arbeit an diesem Projekt! Danke auch für die schnelle Antwort im letzten Ticket.)j",

    R"j(@ilse-vandermeer this looks like the same root cause as #3120. Marking as duplicate; )j"
    R"j(please reopen if the fix in 4.1.1 does not help.)j",
};

// Returns the value of hexadecimal digit `c`.
unsigned hexValue(char c) {
  // Subtracting the first character of a range gives the offset within it, so '7' gives 7; the
  // letter ranges add 10, so 'e' gives 4 + 10 = 14.
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  // Whatever is left is taken for 'A' to 'F' without a check, so the caller must pass a
  // hexadecimal digit. 'D' gives 3 + 10 = 13.
  return static_cast<unsigned>(c - 'A' + 10);
}

// Reads the first four characters as one hexadecimal number and ignores what follows, so callers
// can pass the whole rest of the text. The result is at most 0xFFFF.
unsigned hex4(std::string_view s) {
  unsigned v = 0;
  // Each step moves the digits so far up by one place and adds the next: "2014" goes 2, 32, 513,
  // 8212, which is 0x2014.
  for (char c : s.substr(0, 4)) v = v * 16 + hexValue(c);
  return v;
}

std::size_t utf8Size(unsigned code_point) {
  if (code_point < 0x80) return 1;
  if (code_point < 0x800) return 2;
  return 3;  // the rest of the basic plane; a lone surrogate becomes U+FFFD, also 3 bytes
}

// Returns the size of the \u escape at the start of `s` (after the backslash and u), and adds
// its unescaped size to `total`; a surrogate pair counts as one character of four bytes.
std::size_t unicodeEscape(std::string_view s, std::size_t& total) {
  // The text starts at the first digit, since the caller has already stepped over the backslash
  // and the u.
  const unsigned first = hex4(s);
  // A value in this range is the first half of a surrogate pair and stands for a character only
  // together with a second half right after it.
  const bool high = first >= 0xD800 && first <= 0xDBFF;
  if (high && s.size() >= 10 && s.substr(4, 2) == "\\u") {
    const unsigned second = hex4(s.substr(6));
    if (second >= 0xDC00 && second <= 0xDFFF) {
      total += 4;
      return 10;
    }
  }
  // Reached for ordinary characters and for either half of a pair standing alone.
  total += utf8Size(first);
  return 4;
}

}  // namespace

// In these functions the array converts to a span that takes its length from the array's type, so
// callers follow a changed table size without an edit here. The elements are const, and a position
// in the span is the position in the table.
std::span<const std::string_view> repositoryNames() { return kRepositories; }
std::span<const AccountText> accountTexts() { return kAccounts; }
std::span<const LabelText> labelTexts() { return kLabels; }
std::span<const MilestoneText> milestoneTexts() { return kMilestones; }
std::span<const std::string_view> titleTexts() { return kTitles; }
std::span<const std::string_view> bodyParts() { return kBodyParts; }

std::size_t unescapedSize(std::string_view escaped) {
  std::size_t total = 0;
  std::size_t i = 0;
  // Each round consumes one raw byte or one whole escape, so the position always stands at the
  // start of one of these. The character after a backslash is read without a bounds check, which
  // is why the text must not end in the middle of an escape.
  while (i < escaped.size()) {
    if (escaped[i] != '\\') {
      // Multi-byte characters are counted one byte at a time. This cannot mistake part of one for
      // a backslash, because in UTF-8 all bytes of such a character are 0x80 or above.
      ++total;
      ++i;
    } else if (escaped[i + 1] == 'u') {
      i += 2 + unicodeEscape(escaped.substr(i + 2), total);
    } else {
      ++total;
      i += 2;
    }
  }
  // The total is never more than the length of the input, as every escape is longer than what it
  // stands for. It equals that length when there is no backslash, and is 0 for empty input.
  return total;
}

}  // namespace bench
