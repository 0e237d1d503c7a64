// Where the system's root certificates are read from, on POSIX systems (root_store_posix.cc); on
// Windows curl reads the system's certificate store itself.
#ifndef ISSUE_REPORT_NET_ROOT_STORE_H_
#define ISSUE_REPORT_NET_ROOT_STORE_H_

namespace net {

// Returns whether `dir` holds certificates under their subject-hash names ("5ad8a5d6.0"), so that
// a TLS handshake can look up the one root it needs instead of parsing a whole bundle.
bool holdsHashedCertificates(const char* dir);

}  // namespace net

#endif  // ISSUE_REPORT_NET_ROOT_STORE_H_
