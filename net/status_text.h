// The status text of a response: the code and its reason phrase.
#ifndef ISSUE_REPORT_NET_STATUS_TEXT_H_
#define ISSUE_REPORT_NET_STATUS_TEXT_H_

#include <string>
#include <string_view>

namespace net {

// Returns the standard reason phrase for `code`, or an empty text for a code that has none.
std::string_view reasonPhrase(int code);

// Returns the status text of an HTTP/1.x status line ("HTTP/1.1 404 Not Found", its line end
// already removed): what follows the version and the spaces after it, exactly as sent.
std::string statusTextOfLine(std::string_view status_line);

// Returns the status text of a response that carries no reason phrase (HTTP/2 and later):
// the code, one space and the standard reason phrase.
std::string statusTextOfCode(int code);

}  // namespace net

#endif  // ISSUE_REPORT_NET_STATUS_TEXT_H_
