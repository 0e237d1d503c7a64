#include "platform/args.h"

#include "platform/utf16.h"

namespace platform {
namespace {

// Splits the command line once it is UTF-8; the rules only look at ASCII bytes.
class Splitter {
 public:
  explicit Splitter(std::string_view text) : text_(text) {}

  std::vector<std::string> words() && {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (!quoted_ && (c == ' ' || c == '\t')) {
        endWord();
        ++pos_;
      } else if (c == '\\') {
        takeBackslashes();
      } else if (c == '"') {
        takeQuote();
      } else {
        add(c);
        ++pos_;
      }
    }
    endWord();
    return std::move(words_);
  }

 private:
  void add(char c) {
    word_.push_back(c);
    in_word_ = true;
  }

  void endWord() {
    if (in_word_) words_.push_back(std::move(word_));
    word_.clear();
    in_word_ = false;
  }

  // Backslashes are literal unless a double quote follows them.
  void takeBackslashes() {
    const std::size_t end = text_.find_first_not_of('\\', pos_);
    const std::size_t count = (end == std::string_view::npos ? text_.size() : end) - pos_;
    pos_ += count;
    in_word_ = true;
    if (pos_ == text_.size() || text_[pos_] != '"') {
      word_.append(count, '\\');
      return;
    }
    word_.append(count / 2, '\\');
    if (count % 2 == 1) {
      add('"');
      ++pos_;
    }
    // With an even count, the quote that follows opens or closes a run: takeQuote does that.
  }

  void takeQuote() {
    in_word_ = true;
    if (quoted_ && pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
      add('"');
      pos_ += 2;
      quoted_ = false;
      return;
    }
    quoted_ = !quoted_;
    ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool quoted_ = false;
  bool in_word_ = false;
  std::string word_;
  std::vector<std::string> words_;
};

}  // namespace

std::vector<std::string> splitCommandLine(std::u16string_view command_line,
                                          std::string_view program_path) {
  if (command_line.empty()) return {std::string(program_path)};
  return Splitter(utf8FromUtf16(command_line)).words();
}

}  // namespace platform
