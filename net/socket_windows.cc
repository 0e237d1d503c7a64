#include <winsock2.h>
#include <ws2tcpip.h>

#include "net/socket.h"

namespace net {

NativeSocket openSocket(int family, int type, int protocol) {
  // Overlapped, as socket() makes them, for curl's use of the socket.
  return ::WSASocketW(family, type, protocol, nullptr, 0,
                      WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

bool isConnected(NativeSocket socket) {
  sockaddr_storage peer{};
  int size = sizeof peer;
  return ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) == 0;
}

}  // namespace net
