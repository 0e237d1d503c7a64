// Where the trust in a server's certificate comes from. On POSIX systems the roots are files that
// curl reads: a bundle, or a directory of hash names where there is one (root_store_posix.cc). On
// Windows the system's chain engine decides (root_store_windows.cc): a chain is anchored by a
// certificate of the Root store alone (Windows fetches a missing root of its program, as it does
// for its own clients); the CA store only helps to build the path; a chain with a certificate of
// the Disallowed store is refused; revocation is not checked, on either system. Each function is
// defined on both systems, doing nothing where the system has nothing to do.
#ifndef ISSUE_REPORT_NET_ROOT_STORE_H_
#define ISSUE_REPORT_NET_ROOT_STORE_H_

namespace net {

// Returns whether `dir` holds certificates under their subject-hash names ("5ad8a5d6.0"), so that
// a TLS handshake can look up the one root it needs instead of parsing a whole bundle. Always
// false on Windows, whose roots are no files.
bool holdsHashedCertificates(const char* dir);

// What the system's verification of a server's chain leaves for the cause of a failed handshake.
struct SystemVerification {
  bool out_of_memory = false;  // the verification itself ran out of memory
};

// Makes the TLS context `tls_context` (an SSL_CTX) judge every server's chain by the system's own
// rules where it has them (on Windows), in place of OpenSSL's walk to the roots; host names stay
// curl's to check. `verification` must outlive every connection of the context. Does nothing on
// POSIX systems.
void verifyBySystem(void* tls_context, SystemVerification* verification);

}  // namespace net

#endif  // ISSUE_REPORT_NET_ROOT_STORE_H_
