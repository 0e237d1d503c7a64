#include "net/ip_address.h"

#ifdef _WIN32
#include <ws2tcpip.h>  // inet_pton
#else
#include <arpa/inet.h>
#endif

#include <cstring>
#include <string>

namespace net {

std::optional<IpAddress> readIpAddress(std::string_view text) {
  // inet_pton reads only up to a NUL: only the bytes that an address can hold reach it, which
  // keeps a zone id out too, whatever the system's inet_pton makes of one.
  if (text.empty() ||
      text.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string copy(text);
  IpAddress address;
  unsigned char v4[4];
  if (::inet_pton(AF_INET, copy.c_str(), v4) == 1) {
    address.v4 = true;
    address.bytes[10] = address.bytes[11] = 0xFF;
    std::memcpy(address.bytes.data() + 12, v4, sizeof v4);
    return address;
  }
  if (::inet_pton(AF_INET6, copy.c_str(), address.bytes.data()) == 1) return address;
  return std::nullopt;
}

}  // namespace net
