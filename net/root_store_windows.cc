// The system's certificate stores, read one subject at a time while a chain is built.
#include <windows.h>
// After windows.h, which it needs; OpenSSL's headers undefine the names of its that they use.
#include <wincrypt.h>
// clang-format off
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
// clang-format on

#include <cstring>
#include <vector>

#include "net/root_store.h"

namespace net {
namespace {

// The stores that anchor a server's chain: the roots, and the intermediates, which count as
// anchors too (a chain may end at any certificate of the store).
constexpr const char* kSystemStores[] = {"ROOT", "CA"};
constexpr const char* kServerAuthentication = "1.3.6.1.5.5.7.3.1";

bool validNow(PCCERT_CONTEXT certificate) {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  const CERT_INFO& info = *certificate->pCertInfo;
  return ::CompareFileTime(&info.NotBefore, &now) <= 0 &&
         ::CompareFileTime(&now, &info.NotAfter) <= 0;
}

// A key usage, where the certificate has one, must allow signing certificates.
bool signsCertificates(PCCERT_CONTEXT certificate) {
  BYTE usage[2] = {};
  if (::CertGetIntendedKeyUsage(certificate->dwCertEncodingType, certificate->pCertInfo, usage,
                                sizeof usage)) {
    return (usage[0] & CERT_KEY_CERT_SIGN_KEY_USAGE) != 0;
  }
  return ::GetLastError() == 0;  // no key usage at all
}

// An enhanced key usage, from the certificate or from the store's properties of it, must include
// server authentication, or be absent (good for every use).
bool servesServerAuthentication(PCCERT_CONTEXT certificate) {
  DWORD size = 0;
  if (!::CertGetEnhancedKeyUsage(certificate, 0, nullptr, &size)) return false;
  std::vector<BYTE> bytes(size);
  auto* usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(bytes.data());
  if (size == 0 || !::CertGetEnhancedKeyUsage(certificate, 0, usage, &size)) return false;
  if (usage->cUsageIdentifier == 0) {
    return static_cast<HRESULT>(::GetLastError()) == CRYPT_E_NOT_FOUND;
  }
  for (DWORD i = 0; i < usage->cUsageIdentifier; ++i) {
    if (std::strcmp(usage->rgpszUsageIdentifier[i], kServerAuthentication) == 0) return true;
  }
  return false;
}

bool hasSubject(PCCERT_CONTEXT certificate, const X509_NAME* subject) {
  const CERT_NAME_BLOB& blob = certificate->pCertInfo->Subject;
  const unsigned char* der = blob.pbData;
  X509_NAME* name = d2i_X509_NAME(nullptr, &der, static_cast<long>(blob.cbData));
  const bool same = name != nullptr && X509_NAME_cmp(name, subject) == 0;
  X509_NAME_free(name);
  return same;
}

// Adds to `store` each certificate of the system store `name` with `subject` that may anchor a
// server's chain; returns one of them, with a reference of its own, or null.
X509* addFromSystemStore(X509_STORE* store, const char* name, const X509_NAME* subject) {
  HCERTSTORE system = ::CertOpenSystemStoreA(0, name);
  if (system == nullptr) return nullptr;
  X509* first = nullptr;
  for (PCCERT_CONTEXT certificate = nullptr;
       (certificate = ::CertEnumCertificatesInStore(system, certificate)) != nullptr;) {
    // The subject first: it is compared without parsing the whole certificate.
    if (!hasSubject(certificate, subject) || !validNow(certificate) ||
        !signsCertificates(certificate) || !servesServerAuthentication(certificate)) {
      continue;
    }
    const unsigned char* der = certificate->pbCertEncoded;
    X509* x509 = d2i_X509(nullptr, &der, static_cast<long>(certificate->cbCertEncoded));
    if (x509 == nullptr) continue;
    if (X509_STORE_add_cert(store, x509) == 1 && first == nullptr) {
      first = x509;
    } else {
      X509_free(x509);
    }
  }
  ::CertCloseStore(system, 0);
  return first;
}

// OpenSSL asks a lookup for a subject it does not hold yet. What is found goes into the store,
// as the hashed-directory lookup does, and one of it is handed back without a reference: the
// store keeps the certificate.
int bySubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* subject,
              X509_OBJECT* found) {
  if (type != X509_LU_X509) return 0;
  X509_STORE* store = X509_LOOKUP_get_store(lookup);
  X509* first = nullptr;
  for (const char* name : kSystemStores) {
    X509* added = addFromSystemStore(store, name, subject);
    if (first == nullptr) {
      first = added;
    } else if (added != nullptr) {
      X509_free(added);
    }
  }
  if (first == nullptr) return 0;
  const int set = X509_OBJECT_set1_X509(found, first);
  X509_free(first);
  if (set == 1) X509_free(first);  // the reference set1 took; the store's remains
  return set;
}

X509_LOOKUP_METHOD* systemStoreLookup() {
  static X509_LOOKUP_METHOD* const kMethod = [] {
    X509_LOOKUP_METHOD* method = X509_LOOKUP_meth_new("Windows system certificate stores");
    if (method != nullptr) X509_LOOKUP_meth_set_get_by_subject(method, &bySubject);
    return method;
  }();
  return kMethod;
}

}  // namespace

bool addSystemStoreLookup(void* tls_context) {
  X509_LOOKUP_METHOD* method = systemStoreLookup();
  if (method == nullptr) return false;
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(tls_context));
  // A store keeps one lookup of each method: one added before is handed back.
  return store != nullptr && X509_STORE_add_lookup(store, method) != nullptr;
}

}  // namespace net
