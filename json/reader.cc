#include "json/reader.h"

#include <algorithm>
#include <span>
#include <utility>

namespace json {

bool Reader::more(const char* keep) {
  if (status_ != Scanner::Status::kNeedMore) return false;
  // The scanner may have left a token cut by the end of the last read to read whole.
  const char* const resume = buffer_.bytes().data() + (scanner_.resumesAt() - buffer_.origin());
  buffer_.drop(std::min(keep, resume));
  const std::span<char> room = buffer_.room();
  if (room.empty()) return fail(base::Error{"out of memory reading the answer"});
  base::Result<std::size_t> got = stream_.read(room);
  if (!got) return fail(got.error());
  if (*got == 0) {
    status_ = scanner_.finish();
  } else {
    buffer_.commit(*got);
    status_ = scanner_.scan(buffer_.bytes(), buffer_.origin());
  }
  if (status_ == Scanner::Status::kFailed) return fail(scanner_.error());
  return true;
}

bool Reader::fail(base::Error error) {
  status_ = Scanner::Status::kFailed;
  failure_ = std::move(error);
  return false;
}

base::Result<void> Reader::finish() {
  // Each round keeps none of the bytes held.
  while (more(buffer_.bytes().data() + buffer_.bytes().size())) {
  }
  if (failure_) return *failure_;
  // The cursor reads nothing past the value's end, so it stops only where reading failed.
  if (cursor_.stopped()) return base::Error{"unexpected EOF"};
  return {};
}

}  // namespace json
