// IP addresses as written in URLs and in the proxy settings.
#ifndef ISSUE_REPORT_NET_IP_ADDRESS_H_
#define ISSUE_REPORT_NET_IP_ADDRESS_H_

#include <array>
#include <optional>
#include <string_view>

namespace net {

struct IpAddress {
  std::array<unsigned char, 16> bytes{};  // an IPv4 address as its IPv4-mapped IPv6 address
  bool v4 = false;                        // whether it was written as an IPv4 address
};

// Reads `text` whole as an IPv4 address in dotted decimal or as an IPv6 address (without
// brackets), as the system's inet_pton reads them; nullopt for anything else, a zone id included.
std::optional<IpAddress> readIpAddress(std::string_view text);

}  // namespace net

#endif  // ISSUE_REPORT_NET_IP_ADDRESS_H_
