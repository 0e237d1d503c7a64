/*
 * Opens sockets with close-on-exec set in the same call, leaving no gap for a concurrent fork, and
 * detects a connection by asking for the peer's address.
 */
#include <sys/socket.h>

#include "net/socket.h"

namespace net {

NativeSocket openSocket(int family, int type, int protocol) {
  return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

bool isConnected(NativeSocket socket) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  return ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) == 0;
}

}  // namespace net
