// Where the system's root certificates are read from: on POSIX systems a directory of hash names
// where there is one (root_store_posix.cc), on Windows the system's certificate stores
// (root_store_windows.cc).
#ifndef ISSUE_REPORT_NET_ROOT_STORE_H_
#define ISSUE_REPORT_NET_ROOT_STORE_H_

namespace net {

// Returns whether `dir` holds certificates under their subject-hash names ("5ad8a5d6.0"), so that
// a TLS handshake can look up the one root it needs instead of parsing a whole bundle.
bool holdsHashedCertificates(const char* dir);

// Makes the TLS context `tls_context` (an SSL_CTX) look up the issuers that a chain needs in the
// system's stores ("ROOT" and "CA") by subject as the chain is built, instead of reading every
// certificate of them first; each certificate must be valid now, may sign certificates and may
// serve server authentication. Returns false when memory runs out.
bool addSystemStoreLookup(void* tls_context);

}  // namespace net

#endif  // ISSUE_REPORT_NET_ROOT_STORE_H_
