// The sockets of a request, opened by us for curl so that the moment a connection stands can be
// seen on them. What differs by system is here: the handle type and how a socket is made.
#ifndef ISSUE_REPORT_NET_SOCKET_H_
#define ISSUE_REPORT_NET_SOCKET_H_

#include <cstdint>

namespace net {

#ifdef _WIN32
using NativeSocket = std::uintptr_t;  // a SOCKET
#else
using NativeSocket = int;
#endif

// Returns a new socket that no child process inherits, or the system's invalid socket value.
NativeSocket openSocket(int family, int type, int protocol);

// Returns whether `socket` is connected to its peer.
bool isConnected(NativeSocket socket);

}  // namespace net

#endif  // ISSUE_REPORT_NET_SOCKET_H_
